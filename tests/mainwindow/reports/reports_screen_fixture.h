#pragma once

// A reports screen over a temporary database file, a fake calendar store and fake preferences,
// in a Berlin week, with a clock and a calendar the test sets and one thread for the meeting
// adjustment that the test can hold. `settle()` waits until the model shows what the database
// holds for its selection.

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar_service.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "db/records.h"
#include "mainwindow/reports/reports_screen_model.h"
#include "mainwindow/screen_database.h"
#include "mainwindow/timeline/timeline_fixture.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_user_defaults.h"
#include "shell/kit/preferences.h"
#include "shell/ui_preferences.h"

namespace kelto::testing {

class ReportsScreenFixture : public ScreenDatabase {
protected:
    ReportsScreenFixture() {
        calendar = day.calendar;
        now = day.at(18);
    }

    void SetUp() override {
        ScreenDatabase::SetUp();
        eventStore->setCalendars({{"work", "Work", std::nullopt, Rgb{0.2, 0.4, 0.8}, false}});
        calendarService = std::make_unique<CalendarService>(*database, eventStore);
    }

    void TearDown() override {
        adjustments.release();
        model.reset();
        adjustments.waitForDone();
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
        ActivitySegment s = segment(id, app, start, seconds);
        s.projectID = std::move(project);
        store({s});
    }

    // A project; with `meetingTitle`, a rule that counts meetings of that title for it.
    void addProject(const std::string& id, const std::string& name,
                    std::optional<std::string> meetingTitle = std::nullopt) {
        ScreenDatabase::addProject(id, name);
        if (!meetingTitle) return;
        database->writer().write([&](db::Connection& c) {
            ProjectRule rule;
            rule.id = "rule-" + id;
            rule.projectID = id;
            rule.deviceID = database->localDevice().id;
            rule.updatedHLC = "0";
            db::insert(c, rule);
            RuleCondition condition;
            condition.id = "condition-" + id;
            condition.ruleID = rule.id;
            condition.field = RuleField::calendarEventTitle;
            condition.op = RuleOperator::equals;
            condition.value = *meetingTitle;
            condition.deviceID = rule.deviceID;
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

    platform::FakeUserDefaults defaults;
    kit::Preferences preferences{defaults};
    std::shared_ptr<platform::FakeEventStore> eventStore =
        std::make_shared<platform::FakeEventStore>();
    std::unique_ptr<CalendarService> calendarService;
    std::unique_ptr<ReportsScreenModel> model;
    // Tuesday 14 May 2024; its week runs from Monday 13 May in Berlin.
    DayClock day{Calendar("Europe/Berlin", "de_DE"), 2024, 5, 14};
    // The meeting adjustment's thread.
    HeldPool& adjustments = pool;

private:
    std::vector<platform::StoredEvent> events_;
};

}  // namespace kelto::testing
