/*
 * Gathers every service the settings panes take, each with a fake behind it, into one struct.
 * services() returns a SettingsServices bundle that refers back into these members. A test
 * therefore changes a field such as withDatabase, workspace or now before calling it, then
 * inspects the fakes and counters afterwards.
 */
#pragma once

#include <memory>
#include <string>

#include "calendar/calendar_service.h"
#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_login_item.h"
#include "platform/fake/fake_user_defaults.h"
#include "platform/fake/fake_workspace.h"
#include "platform/no_updater.h"
#include "settings/settings_services.h"
#include "shell/kit/preferences.h"
#include "shell/permissions_manager.h"
#include "shell/update_manager.h"
#include "storage/storage_test_support.h"
#include "support/held_pool.h"

namespace kelto::testing {

// What the settings panes read, over fakes, an in-memory database, a fixed clock and calendar
// and a pool the test can hold and settle.
struct SettingsFixture {
    HeldPool pool;
    platform::FakeUserDefaults defaults;
    // Built over defaults, which must stay declared above it so that it is constructed first.
    kit::Preferences preferences{defaults};
    // Its environment points at pool, which is declared first for the same reason.
    PermissionsManager permissions{
        std::make_shared<AutomationAccess>(std::make_shared<platform::FakeAutomationScripts>()),
        {std::make_shared<platform::FakeAccessibility>(), nullptr,
         [](const std::string&) { return false; }},
        kit::Environment{.pool = &pool}};
    UpdateManager updates{false, std::make_shared<platform::NoUpdater>(), nullptr};
    std::unique_ptr<AppDatabase> database = memoryDatabase();
    std::shared_ptr<platform::FakeLoginItem> loginItem =
        std::make_shared<platform::FakeLoginItem>();
    platform::FakeWorkspace workspace;
    std::shared_ptr<platform::FakeEventStore> eventStore =
        std::make_shared<platform::FakeEventStore>();
    // Stays empty unless a test creates one, and services() then passes a null calendar.
    std::unique_ptr<CalendarService> calendarService;
    Calendar calendar{"Europe/Berlin"};
    Date now = calendar.date(2025, 12, 10, 15, 20);
    // Raised by the runMaintenance hook that services() hands out.
    int maintenancePasses = 0;
    bool withDatabase = true;
    // What this run started with; tests that store values "before the start" set it from them.
    TrackingValues trackingInForce;

    // The lambdas capture this, so the fixture must outlive the returned services and must not be
    // moved or copied after this call.
    SettingsServices services() {
        return {.permissions = permissions,
                .updates = updates,
                .preferences = preferences,
                .loginItem = loginItem,
                .database = withDatabase ? database.get() : nullptr,
                .calendar = calendarService.get(),
                .workspace = &workspace,
                .runMaintenance = withDatabase
                                      ? std::function<void()>([this] { ++maintenancePasses; })
                                      : std::function<void()>(),
                .calendarFolders = {"/home/u/.local/share/Kelto/Calendars"},
                .trackingInForce = trackingInForce,
                .environment = {[this] { return now; }, [this] { return calendar; }, &pool}};
    }

    // Saves every segment within a single write call.
    void save(const std::vector<ActivitySegment>& segments) {
        database->write([&](SyncWriter& w) {
            for (const auto& s : segments) w.save(s);
        });
    }
    // Only rows not marked deleted, oldest start first.
    std::vector<std::string> segmentIDs() {
        return database->pool().read([](db::Connection& c) {
            return db::fetchAll<std::string>(
                c, "SELECT id FROM activity_segment WHERE deleted = 0 ORDER BY started_at");
        });
    }
};

}  // namespace kelto::testing
