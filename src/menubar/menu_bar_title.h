#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/kit/coalesced_reload.h"
#include "shell/kit/environment.h"
#include "storage/app_usage.h"
#include "tracking/tracking_preferences.h"

namespace kelto {

class AppDatabase;
class TrackingEngine;

namespace platform {
class UserDefaults;
}

// The short text that goes with the tray icon, in the format the user chose ("menuBar.format"):
// nothing, today's total from one minute on, or the project of the activity being recorded.
// Refreshed every 30 seconds, at every change of the engine and when the chosen format changes.
class MenuBarTitle : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshPeriodMs = 30 * 1000;

    MenuBarTitle(AppDatabase& database, TrackingEngine& tracking,
                 const platform::UserDefaults& defaults, kit::Environment environment = {},
                 QObject* parent = nullptr);

    // None: the icon alone.
    const std::optional<QString>& text() const { return text_; }
    // Arms the three triggers and refreshes at once; a second call does nothing.
    void start();
    // Recomputes the text for the current format; the database read runs off this thread.
    void refresh();

signals:
    void textChanged();

private:
    // What a read of the "todayTotal" or "project" format brings back.
    using Read = std::variant<std::vector<AppUsage>, std::optional<std::string>>;
    struct Request {
        MenuBarFormat format = MenuBarFormat::icon;
        std::optional<DateInterval> today;
        std::optional<std::string> segmentID;
    };

    std::function<Read()> makeRead();
    void apply(Read read);
    void setText(std::optional<QString> text);

    AppDatabase& database_;
    TrackingEngine& tracking_;
    const platform::UserDefaults& defaults_;
    kit::Environment environment_;
    QTimer timer_;
    bool started_ = false;
    // The format of the latest refresh; nothing before the first.
    std::optional<MenuBarFormat> format_;
    // What the read under way was started for.
    Request inFlight_;
    kit::CoalescedReload<Read> reload_;
    std::optional<QString> text_;
};

// The start-up's title step: makes the title over the database and the engine and starts it.
std::function<std::shared_ptr<MenuBarTitle>(AppDatabase&, TrackingEngine&)> menuBarTitleStep(
    const platform::UserDefaults& defaults);

}  // namespace kelto
