#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kelto {

class AppDatabase;
class AppleScriptRunner;
class AutomationAccess;
class CalendarService;
class MaintenanceScheduler;
class TrackingEngine;

namespace platform {
class Accessibility;
class AutomationScripts;
class EventStore;
class IdleClock;
class SystemEventSource;
class SystemInfo;
class UserDefaults;
class Workspace;
}  // namespace platform

// The root of the running program: creating it is the whole start-up. It opens the database,
// makes every long-lived service in a fixed order and starts the ones that run by themselves;
// a database that cannot be opened becomes `startupError` instead of ending the process.
// Nothing is replaced later. Lives on the GUI thread.
class AppState {
public:
    // What the services read of the desktop and the system; must outlive the state.
    struct Platform {
        platform::Workspace& workspace;
        platform::SystemEventSource& systemEvents;
        std::shared_ptr<const platform::IdleClock> idleClock;
        std::shared_ptr<const platform::Accessibility> accessibility;
        std::shared_ptr<platform::AutomationScripts> automation;
        const platform::SystemInfo& systemInfo;
        const platform::UserDefaults& defaults;
        std::shared_ptr<platform::EventStore> eventStore;
    };

    explicit AppState(const Platform& platform);
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Absent after a database failure, like every service that needs the database.
    AppDatabase* database() const { return database_.get(); }
    TrackingEngine* tracking() const { return tracking_.get(); }
    CalendarService* calendar() const { return calendar_.get(); }
    MaintenanceScheduler* maintenance() const { return maintenance_.get(); }
    // Why the database could not be opened.
    const std::optional<std::string>& startupError() const { return startupError_; }

private:
    // One permission cache for the providers and the permission screens.
    std::shared_ptr<AutomationAccess> automation_;
    std::shared_ptr<AppleScriptRunner> scripts_;
    std::unique_ptr<AppDatabase> database_;
    std::unique_ptr<TrackingEngine> tracking_;
    std::unique_ptr<CalendarService> calendar_;
    std::unique_ptr<MaintenanceScheduler> maintenance_;
    std::optional<std::string> startupError_;
};

}  // namespace kelto
