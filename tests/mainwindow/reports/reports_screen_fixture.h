#pragma once

// A reports screen over a temporary database file, a fake calendar store and fake preferences,
// in a Berlin week, with a clock and a calendar the test sets and one thread for the meeting
// adjustment that the test can hold. `settle()` waits until the model shows what the database
// holds for its selection.

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "calendar/calendar_service.h"
#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "core/tracked_app.h"
#include "db/records.h"
#include "db/test_support.h"
#include "mainwindow/reports/reports_screen_model.h"
#include "mainwindow/timeline/timeline_fixture.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_system_info.h"
#include "platform/fake/fake_user_defaults.h"
#include "shell/kit/preferences.h"
#include "shell/ui_preferences.h"
#include "storage/app_database.h"
#include "storage/rollups.h"
#include "support/held_pool.h"

namespace kelto::testing {

class ReportsScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = folder.path() / "kelto.sqlite";
        database =
            std::make_unique<AppDatabase>(db::Pool::open(file, AppDatabase::configuration()), file,
                                          "Test", platform::FakeSystemInfo("Test", "Model1,1"));
        eventStore->setCalendars({{"work", "Work", std::nullopt, Rgb{0.2, 0.4, 0.8}, false}});
        calendarService = std::make_unique<CalendarService>(*database, eventStore);
    }

    void TearDown() override {
        adjustments.release();
        model.reset();
        adjustments.waitForDone();
    }

    kit::Environment environment() {
        return {[this] { return now; }, [this] { return calendar; }, &adjustments};
    }

    ReportsScreenModel& start(Period period = Period::week) {
        model = std::make_unique<ReportsScreenModel>(*database, calendarService.get(), preferences,
                                                     environment());
        model->setSelection({period, day.at(12)});
        return *model;
    }

    // What the model's run reads now.
    ReportData stored() {
        return database->pool().read([&](db::Connection& c) {
            return ReportQueries::load(c, model->state().selection, now, calendar);
        });
    }

    // Waits until the model shows the stored report, and its meeting adjustment when meetings
    // count and the calendar may be read.
    void settle() {
        const bool adjusted =
            preferences.value(UIPreferences::countMeetings) && calendarService->isAuthorized();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                adjustments.settle();
                ReportData shown = model->state().data;
                if (shown.meetingAdjustment.has_value() != adjusted) return false;
                shown.meetingAdjustment.reset();
                return shown == stored();
            },
            10000));
    }

    void addSegment(const std::string& id, const std::string& app, Date start, double seconds,
                    std::optional<std::string> project = std::nullopt) {
        TrackedApp a;
        a.id = app;
        a.name = app;
        a.deviceID = database->localDevice().id;
        a.updatedHLC = "0";
        ActivitySegment s;
        s.id = id;
        s.appID = app;
        s.startedAt = start;
        s.endedAt = start + seconds;
        s.projectID = std::move(project);
        s.deviceID = database->localDevice().id;
        s.updatedHLC = "0";
        database->writer().write([&](db::Connection& c) {
            if (apps_.insert(app).second) db::insert(c, a);
            db::insert(c, s);
            Rollups::rebuild({DayKey::string(start, calendar)}, c);
        });
    }

    void addProject(const std::string& id, const std::string& name,
                    std::optional<std::string> meetingTitle = std::nullopt) {
        Project p;
        p.id = id;
        p.name = name;
        p.colorHex = "#3478F6";
        p.deviceID = database->localDevice().id;
        p.updatedHLC = "0";
        database->writer().write([&](db::Connection& c) {
            db::insert(c, p);
            if (!meetingTitle) return;
            ProjectRule rule;
            rule.id = "rule-" + id;
            rule.projectID = id;
            rule.deviceID = p.deviceID;
            rule.updatedHLC = "0";
            db::insert(c, rule);
            RuleCondition condition;
            condition.id = "condition-" + id;
            condition.ruleID = rule.id;
            condition.field = RuleField::calendarEventTitle;
            condition.op = RuleOperator::equals;
            condition.value = *meetingTitle;
            condition.deviceID = p.deviceID;
            condition.updatedHLC = "0";
            db::insert(c, condition);
        });
        database->reloadRules();
    }

    void addEvent(const std::string& id, const std::string& title, Date start, Date end) {
        platform::StoredEvent e;
        e.eventIdentifier = id;
        e.calendarItemIdentifier = "item-" + id;
        e.calendarID = "work";
        e.title = title;
        e.start = start;
        e.end = end;
        events_.push_back(e);
        eventStore->setEvents(events_);
    }

    db::testing::TemporaryFolder folder;
    std::unique_ptr<AppDatabase> database;
    platform::FakeUserDefaults defaults;
    kit::Preferences preferences{defaults};
    std::shared_ptr<platform::FakeEventStore> eventStore =
        std::make_shared<platform::FakeEventStore>();
    std::unique_ptr<CalendarService> calendarService;
    std::unique_ptr<ReportsScreenModel> model;
    // Tuesday 14 May 2024; its week runs from Monday 13 May in Berlin.
    DayClock day{Calendar("Europe/Berlin", "de_DE"), 2024, 5, 14};
    Date now = day.at(18);
    Calendar calendar = day.calendar;
    HeldPool adjustments;

private:
    std::vector<platform::StoredEvent> events_;
    std::set<std::string> apps_;
};

}  // namespace kelto::testing
