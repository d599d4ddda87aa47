/*
 * Builds every service of the running program from the platform's parts, in the order each needs
 * the others. Under the test harness only an in-memory database is made. On disk, a failure to
 * open records the error and whether another program holds the lock, starts permission monitoring
 * and builds nothing else; otherwise the default ignore rules, project roots, context providers
 * and tracking engine follow, then the calendar, menu bar title and maintenance, and last the
 * engine's start and permission monitoring.
 */
#include "shell/app_state.h"

#include <QGuiApplication>

#include <cstdlib>

#include "calendar/calendar_service.h"
#include "core/home_directory.h"
#include "core/log.h"
#include "db/lock_waits.h"
#include "platform/no_updater.h"
#include "platform/user_defaults.h"
#include "schedules/schedule_store.h"
#include "shell/past_activity_updates.h"
#include "storage/app_database.h"
#include "storage/maintenance_scheduler.h"
#include "tracking/context_provider_registry.h"
#include "tracking/idle_monitor.h"
#include "tracking/project_root_resolver.h"
#include "tracking/providers/apple_script_runner.h"
#include "tracking/providers/automation_access.h"
#include "tracking/tracking_engine.h"
#include "tracking/tracking_preferences.h"

namespace kelto {
namespace {

// Fills the permission system's gaps from the platform: its accessibility part, and an isInstalled
// that reports nothing as installed.
PermissionsManager::System permissionSystem(const AppState::Platform& platform) {
    PermissionsManager::System system = platform.permissions;
    if (!system.accessibility) system.accessibility = platform.accessibility;
    if (!system.isInstalled) system.isInstalled = [](const std::string&) { return false; };
    return system;
}

}  // namespace

// Only whether the variable is set counts, not its value.
bool AppState::isRunningTests() { return std::getenv(kTestHarnessVariable) != nullptr; }

AppState::AppState(const Platform& platform)
    : workspace_(platform.workspace),
      automation_(std::make_shared<AutomationAccess>(platform.automation)),
      scripts_(std::make_shared<AppleScriptRunner>(platform.automation)),
      loginItem_(platform.loginItem),
      calendarFolders_(platform.calendarFolders),
      applications_(platform.applications) {
    const bool testing = isRunningTests();
    permissions_ = std::make_unique<PermissionsManager>(automation_, permissionSystem(platform));
    pastActivity_ = std::make_unique<PastActivityUpdates>(platform.undecidedNotice);
    // Updates are enabled only outside tests, and a platform without an updater gets one that does
    // nothing.
    updates_ = std::make_unique<UpdateManager>(
        !testing, platform.updater ? platform.updater : std::make_shared<platform::NoUpdater>(),
        platform.notifier);

    if (testing) {
        try {
            // A failure is swallowed: database_ is not assigned and nothing is logged.
            database_ = AppDatabase::inMemory(kTestDeviceName, platform.systemInfo);
        } catch (const std::exception&) {
        }
        // Tests stop here: no tracking, maintenance or permission monitoring.
        return;
    }

    // The start runs on the GUI thread: a lock another program holds fails its writes at once
    // instead of stalling the window; the database opens without writing when it can, and the
    // recorder's saves, on their own thread, wait for the lock.
    const db::NoLockWaitsOnThisThread startWithoutWaiting;
    // The guard declared above lives to the end of the constructor, so the steps below also run
    // without lock waits.
    try {
        database_ = AppDatabase::openOnDisk(platform.systemInfo);
    } catch (const std::exception& e) {
        startupError_ = e.what();
        // Kept apart from the message so a lock held by another program can be told from other
        // failures.
        databaseLocked_ = db::isLockedElsewhere(e);
        log("app")->error("Could not open the database: {}", e.what());
        // Permission monitoring still starts; no other service is built.
        permissions_->startMonitoring();
        return;
    }

    try {
        // A failure here does not stop the start.
        ScheduleStore(*database_).addDefaultIgnoresIfNeeded();
    } catch (const std::exception& e) {
        // In force all the same; the first save of the recorder stores them.
        database_->deferDefaultIgnores();
        log("app")->warn("Could not add the default ignore rules yet: {}; they are in force and "
                         "are stored with the first save",
                         e.what());
    }

    // Logged only when the start waited at all.
    if (const auto waited = db::NoLockWaitsOnThisThread::waited(); waited.count() > 0) {
        log("app")->info("The start waited {} ms for another program's lock on the database",
                         static_cast<long long>(waited.count()));
    }

    auto configuration = TrackingPreferences::configuration(platform.defaults);
    auto options = TrackingPreferences::contextOptions(platform.defaults);
    const platform::SystemInfo& system = platform.systemInfo;
    roots_ = std::make_unique<ProjectRootResolver>(
        homeDirectory(), ProjectRootResolver::contentsOfDirectory,
        [&system](const std::string& path) { return system.isOnLocalVolume(path); });
    auto providers = ContextProviderRegistry::standard(options, *roots_, automation_, scripts_,
                                                       platform.accessibility);
    tracking_ = std::make_unique<TrackingEngine>(
        *database_, configuration, std::move(providers),
        TrackingEngine::Platform{.workspace = platform.workspace,
                                 .systemEvents = platform.systemEvents,
                                 .idleSeconds = IdleMonitor(platform.idleClock),
                                 .ownAppID = std::string(kOwnAppID)});

    if (platform.eventStore) {
        calendar_ = std::make_unique<CalendarService>(*database_, platform.eventStore);
        // The user may have granted access elsewhere while the program was in the background.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QObject::connect(app, &QGuiApplication::applicationStateChanged, calendar_.get(),
                             [calendar = calendar_.get()](Qt::ApplicationState state) {
                                 if (state == Qt::ApplicationActive) calendar->refreshAccess();
                             });
        }
    }

    // After the calendar, before maintenance and the engine's start.
    if (platform.menuBarTitle) menuBarTitle_ = platform.menuBarTitle(*database_, *tracking_);

    const platform::UserDefaults& defaults = platform.defaults;
    // Maintenance reads integer settings by key and is given a callback that resumes past-activity
    // updates on the database.
    maintenance_ = std::make_unique<MaintenanceScheduler>(
        *database_, [&defaults](std::string_view key) { return defaults.integerValue(key); },
        std::make_unique<BootTimeClock>(),
        [database = database_.get(), updates = pastActivity_.get()] {
            updates->resume(*database);
        });
    maintenance_->start();

    // Last of the services, so that the first sample finds every other one in place.
    tracking_->start();
    // Started last on this path, as on the failure path above.
    permissions_->startMonitoring();
}

// Defaulted here, where the headers of every owned service are included.
AppState::~AppState() = default;

}  // namespace kelto
