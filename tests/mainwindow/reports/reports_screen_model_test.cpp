/*
 * Drives ReportsScreenModel through the reports fixture: segments, projects and calendar events
 * are written to the database, then the model is started for a period, settled and its state
 * checked. The tests cover how a commit reloads the report and how many changed signals that
 * gives. They check that stored time past the clock's "now" is counted in full by the reports and
 * the Timeline alike, and that a newer period selection replaces older loads. They also follow the
 * meeting adjustment as countMeetings and calendar access change, and check how failed reads are
 * logged and shown.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "mainwindow/reports/reports_screen_fixture.h"
#include "mainwindow/timeline/timeline_screen_model.h"
#include "support/log_capture.h"

namespace kelto {
namespace {

using testing::ReportsScreenFixture;

class ReportsScreenModelTest : public ReportsScreenFixture {};

TEST_F(ReportsScreenModelTest, ACommitDuringALoadedWeekReloadsOnce) {
    addSegment("a", "mail", day.at(9), 1800);
    auto& model = start();
    // Loading runs off the calling turn, so right after start() nothing is loaded; only after
    // settle() are the 1800 seconds there.
    EXPECT_FALSE(model.state().data.isLoaded);
    settle();
    EXPECT_DOUBLE_EQ(model.state().data.totalSeconds(), 1800);

    std::vector<double> totals;
    // Records the total at each changed signal, so the test sees how many emissions a commit
    // causes and that none carries a partial value.
    QObject::connect(&model, &ReportsScreenModel::changed,
                     [&] { totals.push_back(model.state().data.totalSeconds()); });
    addSegment("b", "web", day.at(24 + 10), 600);  // Wednesday of the same week
    settle();
    // Exactly one emission: the week's 1800 seconds plus Wednesday's 600 give 2400, with no value
    // in between.
    EXPECT_EQ(totals, (std::vector<double>{2400}));

    // A commit to a table the report never reads loads nothing.
    database->writer().write(
        [](db::Connection& c) { c.exec("INSERT INTO setting (key, value) VALUES ('x', 'y')"); });
    settle();
    EXPECT_EQ(totals.size(), 1u);
}

// Once the clock steps back, work stored before the step ends after "now": the Timeline and the
// reports' hours still count it to its stored end, as the day total does.
TEST_F(ReportsScreenModelTest, AfterTheClockStepsBackStoredTimeCountsToItsEndInEveryRead) {
    addSegment("before the step", "mail", day.at(11, 30), 3600);  // recorded until 12:30
    // The clock now reads 12:00, half an hour before the stored end; a read clipped to now would
    // give 1800 instead of 3600.
    now = day.at(12);

    auto& reports = start(Period::day);
    settle();
    const double dayTotal = reports.state().data.totalSeconds();
    EXPECT_EQ(dayTotal, 3600);
    double hours = 0;
    // Summing the hourly buckets gives the hours' own total, compared with the day total below.
    for (const auto& bucket : reports.state().data.hourlyByApp) hours += bucket.seconds;

    // Built over the same database, preferences and clock, so both screens read the same stored
    // segment at the same now.
    TimelineScreenModel timeline(*database, nullptr, preferences, environment());
    timeline.setDay({Period::day, day.at(12)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline.state().data.isLoaded; }, 10000));

    // Both reads must match the 3600 seconds of the day total; SCOPED_TRACE names the one that
    // differs.
    for (const auto& [read, seconds] : {std::pair{"timeline", timeline.state().totalSeconds},
                                        std::pair{"reports' hours", hours}}) {
        SCOPED_TRACE(read);
        EXPECT_EQ(seconds, dayTotal);
    }
}

TEST_F(ReportsScreenModelTest, SwitchingPeriodsKeepsTheShownReportAndDropsTheOlderResult) {
    addSegment("today", "mail", day.at(9), 600);
    addSegment("monday", "mail", day.at(-24 + 9), 1200);
    auto& model = start(Period::week);
    settle();
    EXPECT_DOUBLE_EQ(model.state().data.totalSeconds(), 1800);

    // The week stays on screen, loaded, until the day's first value replaces it.
    model.setSelection({Period::day, day.at(12)});
    EXPECT_TRUE(model.state().data.isLoaded);
    EXPECT_DOUBLE_EQ(model.state().data.totalSeconds(), 1800);
    // prepared keeps the selection the shown data belongs to, still the week, while selection
    // already says day.
    EXPECT_EQ(model.state().prepared.selection.period, Period::week);
    // Quick round trips to the week and back, each with one event loop turn, queue loads whose
    // results come in out of date; only the last day selection may end up shown.
    for (int i = 0; i < 5; ++i) {
        model.setSelection({Period::week, day.at(12)});
        QCoreApplication::processEvents();
        model.setSelection({Period::day, day.at(12)});
    }
    settle();
    EXPECT_EQ(model.state().selection.period, Period::day);
    EXPECT_EQ(model.state().prepared.selection.period, Period::day);
    // Only today's 600 seconds remain, since Monday's 1200 lie outside the day.
    EXPECT_DOUBLE_EQ(model.state().data.totalSeconds(), 600);
}

TEST_F(ReportsScreenModelTest, MeetingsCountTowardProjectsOnlyWhileTheyAreCounted) {
    addProject("p", "Meetings", "Standup");
    // Unassigned work that overlaps the first half of the meeting.
    addSegment("work", "editor", day.at(9, 45), 1800);
    addEvent("standup", "Standup", day.at(10), day.at(10, 30));
    addEvent("lunch", "Lunch", day.at(12), day.at(13));  // matches no rule
    auto& model = start();
    settle();
    // With meetings not counted there is no adjustment at all, not an empty one.
    EXPECT_FALSE(model.state().data.meetingAdjustment);

    preferences.set(UIPreferences::countMeetings, true);
    settle();
    // The 30-minute standup adds 1800 seconds to p; the work from 9:45 to 10:15 overlaps its first
    // 900 seconds, which are taken from the unassigned time so they are not counted twice.
    const ProjectSeconds expected{{"p", 1800}, {std::nullopt, -900}};
    ASSERT_TRUE(model.state().data.meetingAdjustment);
    EXPECT_EQ(*model.state().data.meetingAdjustment, expected);
    // Applied to the tracked data: unassigned 1800 minus 900 leaves 900, and p gets the meeting's
    // 1800.
    EXPECT_EQ(model.state().data.projectSeconds(),
              (ProjectSeconds{{"p", 1800}, {std::nullopt, 900}}));
    // The prepared totals must come from the same projects and adjusted seconds as the data, never
    // lag behind them.
    const auto shownTotalsFollowTheData = [&] {
        const auto& state = model.state();
        return state.prepared.totals ==
               ProjectTotals::make(state.data.projects, state.data.projectSeconds());
    };
    EXPECT_TRUE(shownTotalsFollowTheData());

    // A new value first shows tracked time only, then its own adjustment.
    adjustments.hold();
    addSegment("more", "editor", day.at(16), 600);
    // While the adjustment is held, the new total of 2400 shows first with no adjustment attached.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().data.totalSeconds() == 2400; }, 10000));
    EXPECT_FALSE(model.state().data.meetingAdjustment);
    adjustments.release();
    settle();
    ASSERT_TRUE(model.state().data.meetingAdjustment);
    // The segment at 16:00 overlaps no meeting, so the released adjustment equals the earlier one.
    EXPECT_EQ(*model.state().data.meetingAdjustment, expected);

    preferences.set(UIPreferences::countMeetings, false);
    settle();
    // Turning the preference off drops the adjustment, and the shown totals go back to tracked
    // time only.
    EXPECT_FALSE(model.state().data.meetingAdjustment);
    EXPECT_TRUE(shownTotalsFollowTheData());

    // Without calendar access nothing is adjusted, meetings counted or not.
    preferences.set(UIPreferences::countMeetings, true);
    eventStore->setAuthorization(platform::CalendarAuthorization::denied);
    // refreshAccess makes the service pick up the denied authorization just set on the event
    // store.
    calendarService->refreshAccess();
    settle();
    EXPECT_FALSE(calendarService->isAuthorized());
    EXPECT_FALSE(model.state().data.meetingAdjustment);
}

TEST_F(ReportsScreenModelTest, WithMeetingsCountedAnEmptyPeriodHasAnEmptyAdjustment) {
    preferences.set(UIPreferences::countMeetings, true);
    auto& model = start(Period::month);
    settle();
    ASSERT_TRUE(model.state().data.meetingAdjustment);
    // A counted but empty period gives a present, empty adjustment, which sets it apart from
    // meetings not being counted.
    EXPECT_TRUE(model.state().data.meetingAdjustment->empty());
}

TEST_F(ReportsScreenModelTest, AFailedActivityReadGivesNoAdjustmentAndIsLogged) {
    addProject("p", "Meetings", "Standup");
    addEvent("standup", "Standup", day.at(10), day.at(10, 30));
    // Renaming the segment table makes the activity read behind the adjustment fail.
    database->writer().write([](db::Connection& c) {
        c.exec("ALTER TABLE activity_segment RENAME TO activity_segment_gone");
    });
    kelto::testing::LogCapture log("database");
    // The static adjustment is called directly, with one standup event over the day's interval.
    const auto adjustment = ReportsScreenModel::adjustment(*database,
                                                           {CalendarEvent{.id = "standup",
                                                                          .calendarID = {},
                                                                          .title = "Standup",
                                                                          .start = day.at(10),
                                                                          .end = day.at(10, 30)}},
                                                           day.interval(), calendar);
    EXPECT_FALSE(adjustment);
    // The failure is logged exactly once, under the database category.
    EXPECT_EQ(log.occurrences("Could not read the activity for the meeting adjustment"), 1);
}

TEST_F(ReportsScreenModelTest, AFailedLoadShowsAnEmptyLoadedReportAndIsLogged) {
    addSegment("a", "mail", day.at(9), 1800);
    auto& model = start();
    settle();
    kelto::testing::LogCapture log("database");
    // A change the observation sees, in a write that also takes the table away.
    database->writer().write([](db::Connection& c) {
        // The inserted rollup row is the change that triggers the reload; the rename in the same
        // write makes that reload fail.
        c.exec("INSERT INTO daily_rollup VALUES ('2024-05-14', 'd', 'x', NULL, 1)");
        c.exec("ALTER TABLE daily_rollup RENAME TO daily_rollup_gone");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().data.totalSeconds() == 0; }, 10000));
    ReportData empty;
    empty.isLoaded = true;
    // A failed load leaves a default ReportData marked as loaded, so the screen shows an empty
    // report instead of waiting on progress.
    EXPECT_EQ(model.state().data, empty);
    EXPECT_EQ(log.occurrences("Could not load the report"), 1);
}

}  // namespace
}  // namespace kelto
