/*
 * Checks TodaySummaryModel, the popover's Today section. Its top apps and total come from stored
 * segments plus the engine's open one. It is compared with MenuBarTitle and the main window's
 * AppsScreenModel so that all three agree. The model reads only while active. Reads finish later,
 * so tests settle, hold or release them, and time comes from the fixture's clock.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "mainwindow/apps/apps_screen_model.h"
#include "menu_bar_fixture.h"
#include "menubar/menu_bar_title.h"
#include "menubar/today_figures.h"
#include "menubar/today_summary_model.h"
#include "projects/project_fixture.h"
#include "storage/rollups.h"

namespace kelto {
namespace {

using testing::kBase;
using testing::kUTC;
using testing::segment;

// Flattens the top rows into (app id, seconds) pairs so whole lists can be compared.
std::vector<std::pair<std::string, double>> rows(const TodaySummaryModel::State& state) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& r : state.top) out.emplace_back(r.appID, r.seconds);
    return out;
}

class TodaySummaryTest : public testing::MenuBarTest {
protected:
    // Created after the base SetUp and reset before its TearDown, since it is built on the
    // fixture's database and engine.
    void SetUp() override {
        MenuBarTest::SetUp();
        summary = std::make_unique<TodaySummaryModel>(*database, *engine, modelClock());
    }
    void TearDown() override {
        summary.reset();
        MenuBarTest::TearDown();
    }

    std::unique_ptr<TodaySummaryModel> summary;
};

TEST_F(TodaySummaryTest, NothingStoredAndNothingOpen) {
    summary->setActive(true);
    settleReads();
    EXPECT_TRUE(summary->state().top.empty());
    EXPECT_EQ(summary->state().totalSeconds, 0);
}

// Once the clock steps back, the work stored before the step lies after "now": today's figures
// in the popover and the tray title still count it, as the main window's day totals do.
TEST_F(TodaySummaryTest, AfterTheClockStepsBackEveryScreenShowsTheSameTotal) {
    // Samples are two seconds apart. From 0 to 122 the editor is in front, giving 122 seconds.
    // Mail's samples from 124 to 184 are each shifted an hour back, adding 60 seconds that lie
    // before the earlier work.
    for (double t = 0; t <= 122; t += 2) passAt(t);
    workspace.setFrontmost(platform::RunningApplication{8, "org.mail", "Mail"});
    for (double t = 124; t <= 184; t += 2) passAt(t - 3600);
    // The pause closes the open segment, as the check of current below confirms.
    engine->pause(clock + 3600);
    flush();
    ASSERT_FALSE(engine->current());

    defaults.set("menuBar.format", std::string("todayTotal"));
    MenuBarTitle title(*database, *engine, defaults, modelClock());
    title.start();
    summary->setActive(true);
    AppsScreenModel mainWindow(*database, modelClock());
    // The main window's day total is the reference that the summary and the title must match.
    mainWindow.setSelection({Period::day, clock});
    settleReads();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow.state().data.isLoaded; }, 10000));

    const double total = mainWindow.state().totalSeconds;
    EXPECT_EQ(total, 122 + 60);
    EXPECT_EQ(rows(summary->state()),
              (std::vector<std::pair<std::string, double>>{{"org.editor", 122}, {"org.mail", 60}}));
    EXPECT_EQ(summary->state().totalSeconds, total);
    ASSERT_TRUE(title.text());
    // The title must be exactly what todayTotalTitle makes of 182 seconds.
    EXPECT_EQ(title.text()->toStdString(), todayTotalTitle(total));
}

// A segment stored with its end a year ahead (the clock far ahead when it was recorded) counts
// only on the day it started: in the popover and the tray title as in the main window's day
// totals, on that day, the next and a month on.
TEST_F(TodaySummaryTest, AStoredEndAheadOfTheClockCountsOnlyOnItsOwnDay) {
    const Date midnight = kUTC.startOfDay(kBase);
    // "ahead" starts two hours before the midnight of kBase's day and runs for a year; "fine" adds
    // 1800 seconds through earlier. The rollups are rebuilt so the main window's totals include
    // both.
    store({segment("ahead", "app.ahead", secondsSince1970(midnight) - 7200, 365 * 86400.0),
           earlier("fine", "app.fine", 1800)});
    database->pool().write([](db::Connection& c) { Rollups::rebuildAll(c); });
    defaults.set("menuBar.format", std::string("todayTotal"));
    MenuBarTitle title(*database, *engine, defaults, modelClock());
    title.start();
    summary->setActive(true);

    struct Case {
        Date clock;
        std::vector<std::pair<std::string, double>> rows;
    };
    // Half an hour before midnight, only the 7200 seconds from the start up to midnight count. On
    // kBase's day only "fine" counts. A month later nothing counts.
    const std::vector<Case> cases = {
        {midnight - 1800, {{"app.ahead", 7200}}},
        {kBase, {{"app.fine", 1800}}},
        {kBase + 30 * 86400.0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(secondsSince1970(c.clock));
        clock = c.clock;
        summary->reload();
        title.refresh();
        AppsScreenModel mainWindow(*database, modelClock());
        mainWindow.setSelection({Period::day, clock});
        settleReads();
        ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow.state().data.isLoaded; }, 10000));

        // Each case has at most one row, so that row's seconds are the total; an empty case means
        // 0.
        const double total = c.rows.empty() ? 0 : c.rows[0].second;
        EXPECT_EQ(mainWindow.state().totalSeconds, total);
        EXPECT_EQ(rows(summary->state()), c.rows);
        EXPECT_EQ(summary->state().totalSeconds, total);
        // todayTotalTitle returns an optional, and the title text must match it, nullopt included.
        EXPECT_EQ(title.text() ? std::optional(title.text()->toStdString()) : std::nullopt,
                  todayTotalTitle(total));
    }
}

TEST_F(TodaySummaryTest, TheOpenActivityCountsUpEverySecondWithoutAQuery) {
    passAt(0);
    summary->setActive(true);
    settleReads();
    // Counts every SELECT from here on; ticks must cost none.
    testing::StatementCounter queries(*database, "SELECT");
    for (double t : {629.0, 630.0, 689.0}) {
        clock = kBase + t;
        summary->tick();
        // At 629, 630 and 689 seconds, the editor's row and the total equal the open segment's
        // length read from the clock.
        EXPECT_EQ(rows(summary->state()), (std::vector<std::pair<std::string, double>>{{"org.editor", t}}));
        EXPECT_EQ(summary->state().totalSeconds, t);
    }
    EXPECT_EQ(queries.count(), 0);
}

TEST_F(TodaySummaryTest, OpeningShowsTheOpenActivityOfTheMomentBeforeTheReadReturns) {
    passAt(0);
    clock = kBase + 630;
    holdReads();
    // Reads are held, yet the state right after activation already shows the open segment's 630
    // seconds.
    summary->setActive(true);
    EXPECT_EQ(rows(summary->state()), (std::vector<std::pair<std::string, double>>{{"org.editor", 630}}));
}

TEST_F(TodaySummaryTest, TopThreeOfAllAppsWhileTheTotalCountsThemAll) {
    store({earlier("a", "app.a", 500), earlier("b", "app.b", 400), earlier("c", "app.c", 300),
           earlier("d", "app.d", 200), earlier("e", "app.e", 100)});
    passAt(0);
    clock = kBase + 450;
    summary->setActive(true);
    settleReads();
    // The top three by seconds: the open editor's 450 falls between app.a and app.b. The total
    // counts all five stored apps, 1500, plus 450, giving 1950.
    EXPECT_EQ(rows(summary->state()),
              (std::vector<std::pair<std::string, double>>{
                  {"app.a", 500}, {"org.editor", 450}, {"app.b", 400}}));
    EXPECT_EQ(summary->state().totalSeconds, 1500 + 450);
}

TEST_F(TodaySummaryTest, AFailingReadIsLoggedAndTheOpenActivityStillShows) {
    store({earlier("a", "app.a", 500)});
    passAt(0);
    clock = kBase + 90;
    // Renaming the app table makes the summary's read fail.
    database->pool().write([](db::Connection& c) { c.exec("ALTER TABLE app RENAME TO gone"); });
    testing::LogCapture log("database");
    summary->setActive(true);
    settleReads();
    EXPECT_EQ(rows(summary->state()), (std::vector<std::pair<std::string, double>>{{"org.editor", 90}}));
    // The failure is logged exactly once, and the open segment is still shown.
    EXPECT_EQ(log.occurrences("[error] Could not read today's activity"), 1) << log.text();
}

TEST_F(TodaySummaryTest, ABurstOfSavesCostsTwoReadsAndEndsOnTheNewestFigures) {
    summary->setActive(true);
    settleReads();
    // Counts only the query for the summary's rows.
    testing::StatementCounter queries(*database, "SELECT s.app_id");
    holdReads();
    // With reads held, a hundred revision changes and a store pile up. They cost two queries in
    // all, and the last one sees the stored 500 seconds.
    for (int i = 0; i < 100; ++i) emit engine->revisionChanged();
    store({earlier("a", "app.a", 500)});
    releaseReads();
    settleReads();
    EXPECT_EQ(queries.count(), 2);
    EXPECT_EQ(rows(summary->state()), (std::vector<std::pair<std::string, double>>{{"app.a", 500}}));
}

TEST_F(TodaySummaryTest, ReadsOnlyWhileThePopoverIsOpen) {
    testing::StatementCounter queries(*database, "SELECT s.app_id");
    // A revision change before activation reads nothing. The one after deactivation reads nothing
    // either, so only activation's read counts.
    emit engine->revisionChanged();
    settleReads();
    EXPECT_EQ(queries.count(), 0);
    summary->setActive(true);
    settleReads();
    summary->setActive(false);
    emit engine->revisionChanged();
    settleReads();
    EXPECT_EQ(queries.count(), 1);
}

}  // namespace
}  // namespace kelto
