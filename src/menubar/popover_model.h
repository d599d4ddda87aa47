#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menubar/popover_layout.h"
#include "shell/automation_target.h"
#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;
class CalendarService;
class CurrentActivityModel;
class MenuBarTitle;
class NextEventModel;
class PauseMenuModel;
class PermissionsManager;
class TodaySummaryModel;
class TrackingEngine;
class TrackingNoticeModel;
class UpdateManager;

namespace kit {
class Preferences;
}

// What the tray's popover shows: which items, the heading, the start-up error, the one
// permission prompt and the notices' sentences. It owns the models of its sections and treats
// each opening as a fresh view: the notice is worked out anew, the pause choices are closed and
// the next event is redrawn for the time of the opening.
class PopoverModel : public QObject {
    Q_OBJECT
public:
    // What the popover shows and steers; the services that need the database are absent after
    // a failed start-up.
    struct Services {
        PermissionsManager& permissions;
        UpdateManager& updates;
        std::optional<std::string> startupError = std::nullopt;
        AppDatabase* database = nullptr;
        TrackingEngine* tracking = nullptr;
        CalendarService* calendar = nullptr;
        MenuBarTitle* title = nullptr;
    };

    struct AutomationPrompt {
        std::string bundleID;
        QString sentence;
        // "Allow…", or "Open Settings" after a refusal.
        QString button;
        bool denied = false;
        bool operator==(const AutomationPrompt&) const = default;
    };

    struct State {
        // Top to bottom; sections with nothing to say are left out.
        std::vector<PopoverItem> items;
        // The menu bar title, when it has text.
        std::optional<QString> heading;
        QString startupError;
        QString browserRestart;
        std::optional<AutomationPrompt> automation;
        // Under the accessibility prompt: restarting may be what is missing.
        bool suggestsRelaunch = false;
        bool operator==(const State&) const = default;
    };

    PopoverModel(Services services, kit::Preferences& preferences,
                 kit::Environment environment = {}, QObject* parent = nullptr);
    ~PopoverModel() override;

    const State& state() const { return state_; }
    const Services& services() const { return services_; }

    // The sections' models; null where the service they need is absent.
    CurrentActivityModel* activity() const { return activity_.get(); }
    TrackingNoticeModel* notice() const { return notice_.get(); }
    PauseMenuModel* pause() const { return pause_.get(); }
    TodaySummaryModel* today() const { return today_.get(); }
    NextEventModel* nextEvent() const { return nextEvent_.get(); }

    // Opening starts the clocks and reads, closing stops them.
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    // While held, today's stored activity (the Today section, the title as heading) is left
    // out: an erasure that the start goes on with may still have to remove some of it.
    void holdActivity(bool held);

    void requestAccessibility();
    // Asks for the scripting permission, or opens the settings after a refusal.
    void pressAutomation();

    // The target whose scripting permission the recorded app still lacks.
    std::optional<AutomationTarget> automationTargetNeedingAccess() const;

signals:
    void changed();

private:
    void update();

    Services services_;
    kit::Preferences& preferences_;
    kit::Environment environment_;
    std::unique_ptr<CurrentActivityModel> activity_;
    std::unique_ptr<TrackingNoticeModel> notice_;
    std::unique_ptr<PauseMenuModel> pause_;
    std::unique_ptr<TodaySummaryModel> today_;
    std::unique_ptr<NextEventModel> nextEvent_;
    bool shown_ = false;
    bool activityHeld_ = false;
    State state_;
};

}  // namespace kelto
