#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/login_item.h"
#include "settings/settings_services.h"
#include "settings/tracking_values.h"
#include "tracking/tracking_preferences.h"

namespace kelto {

// "1 second", else "%lld seconds" with the whole seconds.
QString secondsText(double seconds);

// The General pane: the device, the login item, updates, the tray format, the tracking
// preferences with the restart they need, and the first weekday. GUI thread; the login item is
// read and changed on the pool.
class GeneralSettingsModel : public QObject {
    Q_OBJECT
public:
    using LaunchStatus = platform::LoginItem::Status;

    struct State {
        // None without a database.
        std::optional<std::string> deviceName;
        bool hasLoginItem = false;
        LaunchStatus launchStatus = LaunchStatus::notRegistered;
        bool launchBusy = false;
        std::optional<std::string> launchError;
        bool updatesAvailable = false;
        bool automaticallyChecks = false;
        bool canCheckForUpdates = false;
        std::string version;
        MenuBarFormat menuBarFormat = MenuBarFormat::icon;
        TrackingValues stored;
        // The values this run started with, which the engine keeps until the next start.
        TrackingValues startedWith;
        QString firstWeekday;

        bool launchAtLogin() const {
            return launchStatus == LaunchStatus::enabled ||
                   launchStatus == LaunchStatus::requiresApproval;
        }
        bool needsRelaunch() const { return stored != startedWith; }
        bool operator==(const State&) const = default;
    };

    explicit GeneralSettingsModel(SettingsServices services, QObject* parent = nullptr);

    const State& state() const { return state_; }

    // Reads the login item again, as each showing of the pane does.
    void refreshLaunchStatus();
    void setLaunchAtLogin(bool on);
    void setMenuBarFormat(MenuBarFormat format);
    void setSamplingInterval(double seconds);
    void setIdleMinutes(std::int64_t minutes);
    void setMinimumSegmentSeconds(double seconds);
    void setAutomaticallyChecks(bool on);
    void checkForUpdates();
    void relaunch();

signals:
    void changed();

private:
    void read();

    SettingsServices services_;
    State state_;
};

}  // namespace kelto
