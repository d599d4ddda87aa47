#pragma once

// A timeline screen over a temporary database file, a fake calendar store and fake preferences,
// on a Berlin day, with a clock and a calendar the test sets and one write thread it can hold.
// `settle()` lets the writes finish and waits until the model shows what the database holds.

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "calendar/calendar_service.h"
#include "core/project.h"
#include "core/tracked_app.h"
#include "db/records.h"
#include "db/test_support.h"
#include "mainwindow/timeline/timeline_fixture.h"
#include "mainwindow/timeline/timeline_screen_model.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_system_info.h"
#include "platform/fake/fake_user_defaults.h"
#include "shell/kit/environment.h"
#include "shell/kit/preferences.h"
#include "storage/app_database.h"
#include "storage/rollups.h"
#include "storage/undecodable_rows.h"
#include "support/held_pool.h"

namespace kelto::testing {

class TimelineScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = folder.path() / "kelto.sqlite";
        database = std::make_unique<AppDatabase>(
            db::Pool::open(file, AppDatabase::configuration()), file, "Test",
            platform::FakeSystemInfo("Test", "Model1,1"));
        eventStore->setCalendars({{"work", "Work", std::nullopt, Rgb{0.2, 0.4, 0.8}, false}});
        calendarService = std::make_unique<CalendarService>(*database, eventStore);
    }

    void TearDown() override {
        writes.release();
        model.reset();
        writes.waitForDone();
    }

    // The clock stands at noon of the day unless a test moves it; the calendar is the day's.
    kit::Environment environment() {
        return {[this] { return now; }, [this] { return calendar; }, &writes};
    }

    TimelineScreenModel& start() {
        model = std::make_unique<TimelineScreenModel>(*database, calendarService.get(), preferences,
                                                      environment());
        model->setDay({Period::day, day.at(12)});
        return *model;
    }

    // What the observation of the model's day reads now.
    TimelineScreenModel::Data stored(const TimelineScreenModel& observer) {
        UndecodableRows undecodable;
        return database->pool().read([&](db::Connection& c) {
            return TimelineScreenModel::read(c, observer.state().dayInterval,
                                             database->localDevice().id, undecodable, now);
        });
    }

    // Lets the writes finish and deliver, then waits until the model shows the stored day.
    void settle(const TimelineScreenModel& observer) {
        writes.settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return observer.state().data == stored(observer); }, 10000));
    }
    void settle() { settle(*model); }

    std::vector<std::string> segmentIDs() const {
        std::vector<std::string> ids;
        for (const auto& s : model->state().data.segments) ids.push_back(s.id);
        return ids;
    }

    // A segment of the app "app" (named "App"), with a window title as its context.
    void addSegment(const std::string& id, const std::string& app, Date start, double seconds,
                    std::optional<std::string> title = std::nullopt) {
        TrackedApp a;
        a.id = app;
        a.name = app;
        a.name[0] = static_cast<char>(std::toupper(a.name[0]));
        a.deviceID = database->localDevice().id;
        a.updatedHLC = "0";
        ActivitySegment s;
        s.id = id;
        s.appID = app;
        s.startedAt = start;
        s.endedAt = start + seconds;
        s.contextType = ContextType::title;
        s.contextValue = title.value_or("Window of " + id);
        s.windowTitle = s.contextValue;
        s.deviceID = database->localDevice().id;
        s.updatedHLC = "0";
        database->writer().write([&](db::Connection& c) {
            if (apps_.insert(app).second) db::insert(c, a);
            db::insert(c, s);
        });
    }

    void addProject(const std::string& id, const std::string& name, bool archived = false,
                    std::optional<std::string> parentID = std::nullopt) {
        Project p;
        p.id = id;
        p.name = name;
        p.parentID = std::move(parentID);
        p.colorHex = "#3478F6";
        p.archived = archived;
        p.deviceID = database->localDevice().id;
        p.updatedHLC = "0";
        database->writer().write([&](db::Connection& c) { db::insert(c, p); });
        // As the project store does after every project write: assignments test against it.
        database->reloadRules();
    }

    void renameProject(const std::string& id, const std::string& name) {
        database->writer().write([&](db::Connection& c) {
            db::execute(c, "UPDATE project SET name = ? WHERE id = ?", name, id);
        });
        database->reloadRules();
    }

    void addEvent(const std::string& id, Date start, Date end, bool allDay = false) {
        platform::StoredEvent e;
        e.eventIdentifier = id;
        e.calendarItemIdentifier = "item-" + id;
        e.calendarID = "work";
        e.title = "Event " + id;
        e.start = start;
        e.end = end;
        e.isAllDay = allDay;
        events_.push_back(e);
        eventStore->setEvents(events_);
    }

    std::optional<std::string> manualProject(const std::string& id) {
        return database->pool().read([&](db::Connection& c) {
            return db::fetchOne<std::optional<std::string>>(
                       c, "SELECT manual_project_id FROM activity_segment WHERE id = ?", id)
                .value_or(std::nullopt);
        });
    }

    bool isDeleted(const std::string& id) {
        return database->pool().read([&](db::Connection& c) {
            return db::fetchOne<bool>(c, "SELECT deleted FROM activity_segment WHERE id = ?", id)
                .value_or(true);
        });
    }

    db::testing::TemporaryFolder folder;
    std::unique_ptr<AppDatabase> database;
    platform::FakeUserDefaults defaults;
    kit::Preferences preferences{defaults};
    std::shared_ptr<platform::FakeEventStore> eventStore = std::make_shared<platform::FakeEventStore>();
    std::unique_ptr<CalendarService> calendarService;
    std::unique_ptr<TimelineScreenModel> model;
    DayClock day{Calendar("Europe/Berlin"), 2024, 5, 14};
    Date now = day.at(12);
    Calendar calendar = day.calendar;
    // The models' writes, on one thread so that a test can hold them up.
    HeldPool writes;

private:
    std::vector<platform::StoredEvent> events_;
    std::set<std::string> apps_;
};

}  // namespace kelto::testing
