/*
 * Opens the on-disk database and builds the long-lived services over it in a fixed order. If the
 * database fails to open, the error is kept as the start-up error and the constructor returns,
 * leaving the engine, calendar service and scheduler null. Otherwise it adds the default ignore
 * rules, then makes the tracking engine with the standard providers, a calendar service only when
 * an event store is given, and the started scheduler; the engine starts last.
 */
#include "app/app_state.h"

#include "calendar/calendar_service.h"
#include "core/log.h"
#include "platform/user_defaults.h"
#include "schedules/schedule_store.h"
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

// The app id the desktop gives the program's own windows (their window class).
constexpr std::string_view kOwnAppID = "kelto";

}  // namespace

// These two are made before the database is tried, so they exist even after a failed open.
AppState::AppState(const Platform& platform)
    : automation_(std::make_shared<AutomationAccess>(platform.automation)),
      scripts_(std::make_shared<AppleScriptRunner>(platform.automation)) {
    try {
        database_ = AppDatabase::openOnDisk(platform.systemInfo);
    } catch (const std::exception& e) {
        startupError_ = e.what();
        log("app")->error("Could not open the database: {}", e.what());
        return;
    }

    // A failure here is only logged: the start goes on without the default rules.
    try {
        ScheduleStore(*database_).addDefaultIgnoresIfNeeded();
    } catch (const std::exception& e) {
        log("app")->error("Could not add the default ignore rules: {}", e.what());
    }

    auto configuration = TrackingPreferences::configuration(platform.defaults);
    auto options = TrackingPreferences::contextOptions(platform.defaults);
    auto providers = ContextProviderRegistry::standard(
        options, ProjectRootResolver::shared(), automation_, scripts_, platform.accessibility);
    tracking_ = std::make_unique<TrackingEngine>(
        *database_, configuration, std::move(providers),
        TrackingEngine::Platform{.workspace = platform.workspace,
                                 .systemEvents = platform.systemEvents,
                                 .idleSeconds = IdleMonitor(platform.idleClock),
                                 .ownAppID = std::string(kOwnAppID)});

    if (platform.eventStore) {
        calendar_ = std::make_unique<CalendarService>(*database_, platform.eventStore);
    }

    const platform::UserDefaults& defaults = platform.defaults;
    // The key reader holds the defaults by reference and reads them anew on each call, so the
    // defaults must outlive the scheduler.
    maintenance_ = std::make_unique<MaintenanceScheduler>(
        *database_, [&defaults](std::string_view key) { return defaults.integerValue(key); });
    maintenance_->start();

    // Last, so that the first sample finds every other service in place.
    tracking_->start();
}

// Defined here, where the forward-declared member types are complete, so the unique_ptr members
// can be destroyed.
AppState::~AppState() = default;

}  // namespace kelto
