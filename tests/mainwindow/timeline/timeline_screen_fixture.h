#pragma once

// A timeline screen over a temporary database file, a fake calendar store and fake preferences,
// on a Berlin day, with a clock and a calendar the test sets and one write thread it can hold.
// `settle()` lets the writes finish and waits until the model shows what the database holds.

#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar_service.h"
#include "db/records.h"
#include "mainwindow/timeline/timeline_fixture.h"
#include "mainwindow/screen_database.h"
#include "mainwindow/timeline/timeline_screen_model.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_user_defaults.h"
#include "shell/kit/preferences.h"
#include "storage/undecodable_rows.h"

namespace kelto::testing {

class TimelineScreenFixture : public ScreenDatabase {
protected:
    TimelineScreenFixture() {
        calendar = day.calendar;
        now = day.at(12);
    }

    void SetUp() override {
        ScreenDatabase::SetUp();
        eventStore->setCalendars({{"work", "Work", std::nullopt, Rgb{0.2, 0.4, 0.8}, false}});
        calendarService = std::make_unique<CalendarService>(*database, eventStore);
    }

    void TearDown() override {
        writes.release();
        model.reset();
        writes.waitForDone();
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
                                             database->localDevice().id, undecodable);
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

    // A segment of `app` (named with a capital first letter) with a window title as its context.
    void addSegment(const std::string& id, const std::string& app, Date start, double seconds,
                    std::optional<std::string> title = std::nullopt) {
        ActivitySegment s = segment(id, app, start, seconds);
        if (title) s.contextValue = title;
        s.windowTitle = s.contextValue;
        store({s});
    }

    std::string appName(const std::string& id) const override {
        std::string name = id;
        name[0] = static_cast<char>(std::toupper(name[0]));
        return name;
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

    platform::FakeUserDefaults defaults;
    kit::Preferences preferences{defaults};
    std::shared_ptr<platform::FakeEventStore> eventStore = std::make_shared<platform::FakeEventStore>();
    std::unique_ptr<CalendarService> calendarService;
    std::unique_ptr<TimelineScreenModel> model;
    // The clock stands at noon of the day unless a test moves it; the calendar is the day's.
    DayClock day{Calendar("Europe/Berlin"), 2024, 5, 14};
    // The models' writes, on one thread so that a test can hold them up.
    HeldPool& writes = pool;

private:
    std::vector<platform::StoredEvent> events_;
};

}  // namespace kelto::testing
