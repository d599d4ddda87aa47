#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/tracking_values.h"
#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;
class CalendarService;
class PermissionsManager;
class TrackingEngine;
class UpdateManager;

namespace kit {
class Preferences;
}  // namespace kit

namespace platform {
class LoginItem;
class Workspace;
}  // namespace platform

// What the settings panes read and change. The database, engine and calendar are absent after
// a failed start-up; every pane still opens then.
struct SettingsServices {
    PermissionsManager& permissions;
    UpdateManager& updates;
    kit::Preferences& preferences;
    // None: this desktop has no login item. Shared, so work on the pool keeps it alive.
    std::shared_ptr<platform::LoginItem> loginItem = {};
    AppDatabase* database = nullptr;
    TrackingEngine* tracking = nullptr;
    CalendarService* calendar = nullptr;
    // Reveals the database file.
    platform::Workspace* workspace = nullptr;
    // One maintenance pass now, which applies the stored retention; none without a database.
    std::function<void()> runMaintenance = {};
    // Ends the program and starts it again.
    std::function<void()> relaunch = {};
    // Where the calendar files are read from, for the user to put theirs.
    std::vector<std::string> calendarFolders = {};
    // The tracking values read when the program started: the engine keeps them until the next
    // start, however often the preferences change or Settings opens.
    TrackingValues trackingInForce = {};
    kit::Environment environment = {};
};

}  // namespace kelto
