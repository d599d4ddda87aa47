#pragma once

// The tracking engine of the tracking tests with the menu bar's pieces around it: a clock the
// models share with the engine, a preference store, and helpers that store finished activity
// and hold the read threads up.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar_service.h"
#include "menubar/popover_model.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_privacy_settings.h"
#include "platform/fake/fake_updater.h"
#include "platform/fake/fake_user_defaults.h"
#include "shell/kit/background_pool.h"
#include "shell/kit/environment.h"
#include "shell/kit/preferences.h"
#include "shell/permissions_manager.h"
#include "shell/update_manager.h"
#include "support/held_pool.h"
#include "tracking/engine_fixture.h"

namespace kelto::testing {

class MenuBarTest : public EngineTest {
protected:
    void TearDown() override {
        reads.release();
        reads.waitForDone();
        EngineTest::TearDown();
    }

    // The engine's clock, UTC and the held read thread.
    kit::Environment modelClock() {
        return {[this] { return clock; }, [] { return kUTC; }, &reads};
    }

    // Finished segments of other apps, stored as the recorder would leave them.
    void store(const std::vector<ActivitySegment>& segments) {
        database->pool().write([&](db::Connection& c) {
            for (const auto& s : segments) db::insert(c, s);
        });
    }
    // `seconds` of `app` ending at the origin.
    static ActivitySegment earlier(std::string id, std::string app, double seconds) {
        return segment(std::move(id), std::move(app), secondsSince1970(kBase) - seconds - 60,
                       seconds);
    }

    // Occupies the one read thread until `releaseReads`.
    void holdReads() { reads.hold(); }
    void releaseReads() { reads.release(); }
    // Lets the reads finish and delivers their results.
    void settleReads() { reads.settle(); }

    // The models' reads, on one thread so that a test can hold them up.
    HeldPool reads;
    platform::FakeUserDefaults defaults;
};

// The popover's services around the engine: fake permissions, updates and a calendar with one
// "Work" calendar, the setup done.
class PopoverTest : public MenuBarTest {
protected:
    void SetUp() override {
        MenuBarTest::SetUp();
        defaults.set("onboarding.completed", true);
        eventStore->setCalendars({{"work", "Work", std::nullopt, Rgb{0.2, 0.5, 1}, false}});
        calendar = std::make_unique<CalendarService>(*database, eventStore);
    }
    void TearDown() override {
        // The popover's reads use the database: they end before it goes.
        kit::backgroundPool().waitForDone();
        calendar.reset();
        MenuBarTest::TearDown();
    }

    void makePermissions(std::vector<std::string> installed = {}) {
        permissions = std::make_unique<PermissionsManager>(
            std::make_shared<AutomationAccess>(scripts),
            PermissionsManager::System{
                .accessibility = accessibility,
                .settings = privacy,
                .isInstalled = [installed](const std::string& id) {
                    return std::find(installed.begin(), installed.end(), id) != installed.end();
                }});
    }
    // What the popover gets from the running program, or after a failed start-up only the
    // error, the permissions and the updates.
    PopoverModel::Services services(std::optional<std::string> startupError = std::nullopt) {
        if (!permissions) makePermissions();
        PopoverModel::Services services{.permissions = *permissions, .updates = *updates};
        if (startupError) {
            services.startupError = startupError;
        } else {
            services.database = database.get();
            services.tracking = engine.get();
            services.calendar = calendar.get();
        }
        return services;
    }
    // Lets the popover's reads and permission checks finish and delivers what they found.
    void settlePopover() {
        for (int round = 0; round < 3; ++round) {
            settle();
            kit::backgroundPool().waitForDone();
        }
        settle();
    }
    void addEvent(std::string title, Date start, double seconds) {
        platform::StoredEvent event;
        event.eventIdentifier = event.calendarItemIdentifier = title;
        event.calendarID = "work";
        event.title = std::move(title);
        event.start = start;
        event.end = start + seconds;
        events.push_back(event);
        eventStore->setEvents(events);
    }

    std::shared_ptr<platform::FakeAccessibility> trust = accessibility;
    std::shared_ptr<platform::FakeAutomationScripts> scripts =
        std::make_shared<platform::FakeAutomationScripts>();
    std::shared_ptr<platform::FakePrivacySettings> privacy =
        std::make_shared<platform::FakePrivacySettings>();
    std::shared_ptr<platform::FakeUpdater> updater = [] {
        auto u = std::make_shared<platform::FakeUpdater>();
        u->signingKey = false;
        return u;
    }();
    std::unique_ptr<UpdateManager> updates =
        std::make_unique<UpdateManager>(true, updater, nullptr);
    std::unique_ptr<PermissionsManager> permissions;
    std::shared_ptr<platform::FakeEventStore> eventStore =
        std::make_shared<platform::FakeEventStore>();
    std::vector<platform::StoredEvent> events;
    std::unique_ptr<CalendarService> calendar;
    kit::Preferences preferences{defaults};
};

}  // namespace kelto::testing
