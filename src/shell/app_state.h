#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/past_activity_updates.h"
#include "shell/permissions_manager.h"
#include "shell/update_manager.h"

namespace kelto {

class AppDatabase;
class AppleScriptRunner;
class AutomationAccess;
class CalendarService;
class MaintenanceScheduler;
class MenuBarTitle;
class PastActivityUpdates;
class ProjectRootResolver;
class TrackingEngine;

namespace platform {
class Accessibility;
class ApplicationCatalogue;
class AutomationScripts;
class EventStore;
class IdleClock;
class LoginItem;
class Notifier;
class SystemEventSource;
class SystemInfo;
class Updater;
class UserDefaults;
class Workspace;
}  // namespace platform

// The root of the running program: creating it is the whole start-up. It makes every
// long-lived service in a fixed order and starts the ones that run by themselves; a database
// that cannot be opened becomes `startupError` instead of ending the process. Under the test
// harness ($KELTO_TEST_HARNESS set) only the permissions, the updates and an in-memory database
// exist, and nothing runs. Nothing is replaced later. Lives on the GUI thread.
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
        std::shared_ptr<platform::EventStore> eventStore = {};
        // Where the permissions come from; its accessibility defaults to the one above.
        PermissionsManager::System permissions = {};
        // None: this build cannot update itself.
        std::shared_ptr<platform::Updater> updater = {};
        std::shared_ptr<platform::Notifier> notifier = {};
        // Makes and starts the tray's title over the database and the engine (the menu bar
        // lives above this library); none leaves the title out.
        std::function<std::shared_ptr<MenuBarTitle>(AppDatabase&, TrackingEngine&)> menuBarTitle =
            {};
        // Starting the program at login; none: this desktop has no such place.
        std::shared_ptr<platform::LoginItem> loginItem = {};
        // The folders calendar files are read from, shown to the user; the program's own, where
        // the user puts files, first.
        std::vector<std::string> calendarFolders = {};
        // The installed applications, offered to ignore.
        std::shared_ptr<const platform::ApplicationCatalogue> applications = {};
        // What the end of a walk over past activity tells of the rules it could not decide
        // (the screens' words, above this library); none tells nothing.
        PastActivityUpdates::Tell undecidedNotice = {};
    };

    static constexpr const char* kTestHarnessVariable = "KELTO_TEST_HARNESS";
    static constexpr const char* kTestDeviceName = "Test Mac";
    // The program's own app id, never tracked nor offered to ignore.
    static constexpr const char* kOwnAppID = "kelto";

    explicit AppState(const Platform& platform);
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Always present.
    PermissionsManager& permissions() const { return *permissions_; }
    // The desktop the engine watches; screens open web addresses and reveal files through it,
    // so every such request goes through the one backend.
    platform::Workspace& workspace() const { return workspace_; }
    UpdateManager& updates() const { return *updates_; }
    // Always present: the walks that apply the project rules to past activity, the one a quit
    // left unfinished included, which the start continues.
    PastActivityUpdates& pastActivity() const { return *pastActivity_; }
    // Absent after a database failure, like every service that needs the database (and, but
    // for the database, under the test harness).
    AppDatabase* database() const { return database_.get(); }
    TrackingEngine* tracking() const { return tracking_.get(); }
    CalendarService* calendar() const { return calendar_.get(); }
    MenuBarTitle* menuBarTitle() const { return menuBarTitle_.get(); }
    MaintenanceScheduler* maintenance() const { return maintenance_.get(); }
    const std::shared_ptr<platform::LoginItem>& loginItem() const { return loginItem_; }
    const std::vector<std::string>& calendarFolders() const { return calendarFolders_; }
    const std::shared_ptr<const platform::ApplicationCatalogue>& applications() const {
        return applications_;
    }
    // Why the database could not be opened.
    const std::optional<std::string>& startupError() const { return startupError_; }
    // The database needed a write to open (a first start, a newer schema) while another program
    // held its lock: opened once the lock has gone, it starts the program whole.
    bool databaseLocked() const { return databaseLocked_; }

    static bool isRunningTests();

private:
    platform::Workspace& workspace_;
    // One permission cache for the providers and the permission screens.
    std::shared_ptr<AutomationAccess> automation_;
    std::shared_ptr<AppleScriptRunner> scripts_;
    std::unique_ptr<PermissionsManager> permissions_;
    std::unique_ptr<UpdateManager> updates_;
    // Before the database and the maintenance, which resumes a walk through it: it goes after
    // them.
    std::unique_ptr<PastActivityUpdates> pastActivity_;
    std::unique_ptr<AppDatabase> database_;
    // Used by the providers of the engine below.
    std::unique_ptr<ProjectRootResolver> roots_;
    std::unique_ptr<TrackingEngine> tracking_;
    std::unique_ptr<CalendarService> calendar_;
    std::shared_ptr<MenuBarTitle> menuBarTitle_;
    std::unique_ptr<MaintenanceScheduler> maintenance_;
    std::optional<std::string> startupError_;
    bool databaseLocked_ = false;
    std::shared_ptr<platform::LoginItem> loginItem_;
    std::vector<std::string> calendarFolders_;
    std::shared_ptr<const platform::ApplicationCatalogue> applications_;
};

}  // namespace kelto
