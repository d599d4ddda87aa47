/*
 * Checks the sums ReportData derives from its own fields and what ReportQueries::load puts into
 * them, using Berlin-time segments and daily rollups. The first test fills fields by hand.
 * ReportLoadTest seeds apps, projects, two segments and rollups on four days, and its load runs
 * the query on the Berlin calendar. Some figures come from rollups: totals, daily maps and
 * comparisons. Others come from segments: stats and hour buckets. The last test makes sure both
 * kinds agree for a segment whose stored end is far ahead.
 */
#include <gtest/gtest.h>

#include "activity_fixture.h"
#include "reporting/report_data.h"
#include "storage/rollups.h"

namespace kelto {
namespace {

using testing::ActivityFixture;

using ReportDataTest = testing::BerlinActivityTest;

TEST(ReportData, ProjectSecondsFoldInMeetingsButNeverGoBelowZero) {
    ReportData report;
    report.dailyByProject = {{"2024-03-05", {{"A", 60}, {std::nullopt, 10}}},
                             {"2024-03-06", {{"A", 40}}}};
    // daily adds up each day's projects, so 5 March gives 60 + 10 = 70.
    EXPECT_EQ(report.daily(),
              (std::map<std::string, double>{{"2024-03-05", 70}, {"2024-03-06", 40}}));
    // projectSeconds adds up each project over all days, so A gives 60 + 40 = 100, and the
    // unassigned 10 stays separate.
    EXPECT_EQ(report.projectSeconds(), (ProjectSeconds{{"A", 100}, {std::nullopt, 10}}));
    // totalSeconds stays 0 even though the days hold 110 seconds, so it does not read
    // dailyByProject.
    EXPECT_EQ(report.totalSeconds(), 0);
    report.meetingAdjustment = ProjectSeconds{{"A", -150}, {"B", 300}, {"C", -5}};
    // The adjustment is added per project and the result never goes below zero. A is 100 - 150,
    // which clamps to 0. C is not in the days, so -5 clamps to 0 but C is still listed. B comes in
    // with 300, and the unassigned 10 is left alone.
    EXPECT_EQ(report.projectSeconds(),
              (ProjectSeconds{{"A", 0}, {"B", 300}, {"C", 0}, {std::nullopt, 10}}));
}

// Adds one named app, a live project, an archived project and a deleted project, two segments on 5
// March, and rollups on 5 March, 4 March and 27 February.
class ReportLoadTest : public ReportDataTest {
protected:
    ReportLoadTest() {
        fx.app("A", "Alpha");
        fx.project("p", "Live");
        fx.project("archived", "Archived", std::nullopt, false, /*archived=*/true);
        fx.project("gone", "Gone", std::nullopt, /*deleted=*/true);
        // The project-p segment runs 9:00 to 9:40, and the unassigned segment of B runs 9:40 to
        // 10:20. Together they make one switch and 80 tracked minutes.
        fx.segment({.id = "s1",
                    .appID = "A",
                    .start = at(2024, 3, 5, 9),
                    .end = at(2024, 3, 5, 9, 40),
                    .projectID = "p"});
        fx.segment({.id = "s2",
                    .appID = "B",
                    .start = at(2024, 3, 5, 9, 40),
                    .end = at(2024, 3, 5, 10, 20)});
        // On the 5th, A has 2400 and B has 1200 + 1300 from two devices. The 4th is the previous
        // day, and 27 February is the same weekday one week earlier.
        fx.rollup("2024-03-05", "d1", "A", "p", 2400);
        fx.rollup("2024-03-05", "d1", "B", std::nullopt, 1200);
        fx.rollup("2024-03-05", "d2", "B", std::nullopt, 1300);
        fx.rollup("2024-03-04", "d1", "A", "p", 500);
        fx.rollup("2024-02-27", "d1", "A", "p", 3000);
    }
    // Runs ReportQueries::load inside a read on the Berlin calendar for the period that holds
    // anchor.
    ReportData load(Period period, Date anchor, Date now) {
        return read([&](db::Connection& db) {
            return ReportQueries::load(db, PeriodSelection{period, anchor}, now, berlin);
        });
    }
};

TEST_F(ReportLoadTest, ADayReportHoldsEveryFigure) {
    const Date anchor = berlin.date(2024, 3, 5, 12);
    const auto report = load(Period::day, anchor, berlin.date(2024, 3, 20));
    EXPECT_TRUE(report.isLoaded);
    // Of the three projects only the deleted one is left out, and the archived one comes after the
    // live one.
    ASSERT_EQ(report.projects.size(), 2u);
    EXPECT_EQ(report.projects[0].id, "p");
    EXPECT_EQ(report.projects[1].id, "archived");
    // B's two device rows merge into 2500, so B lists before A. A is named Alpha from its app row.
    ASSERT_EQ(report.appUsage.size(), 2u);
    EXPECT_EQ(report.appUsage[0].appID, "B");
    EXPECT_EQ(report.appUsage[0].seconds, 2500);
    EXPECT_EQ(report.appUsage[1].name, "Alpha");
    EXPECT_EQ(report.totalSeconds(), 2500 + 2400);
    EXPECT_EQ(report.dailyByProject, (std::map<std::string, ProjectSeconds>{
                                         {"2024-03-05", {{"p", 2400}, {std::nullopt, 2500}}}}));
    // Stats come from segments, not rollups: 40 + 40 minutes is 4800 seconds, less than the rollup
    // total of 4900.
    EXPECT_EQ(report.stats.trackedSeconds, 4800);
    EXPECT_EQ(report.stats.switches, 1);
    // The hour buckets split B's segment at 10:00: 9:40 to 10:00 puts 1200 seconds in hour 9 and
    // the rest in hour 10.
    EXPECT_EQ(report.hourlyByApp,
              (std::vector<HourBucket>{{9, "A", 2400}, {9, "B", 1200}, {10, "B", 1200}}));
    EXPECT_EQ(report.hourlyByProject,
              (std::vector<HourBucket>{
                  {9, std::nullopt, 1200}, {9, "p", 2400}, {10, std::nullopt, 1200}}));
    // The previous day, 4 March, has only its 500.
    EXPECT_EQ(report.previousTotal, 500);
    EXPECT_EQ(report.dailyStats.activeDays, 1);
    EXPECT_EQ(report.dailyStats.totalSeconds, 4900);
    // The only day that counts is 27 February, the Tuesday one week before.
    EXPECT_EQ(report.weekdayAverage, 3000);
    EXPECT_EQ(report.meetingAdjustment, std::nullopt);

    // A week report gets no weekday average.
    EXPECT_EQ(load(Period::week, anchor, berlin.date(2024, 3, 20)).weekdayAverage, std::nullopt);
}

TEST_F(ReportLoadTest, APeriodNotBegunHasNoElapsedDays) {
    const auto report =
        load(Period::week, berlin.date(2024, 3, 13, 12), berlin.date(2024, 3, 6, 12));
    // The anchor week starts after now (6 March), so no day has elapsed and dailyStats stays
    // default. The comparison still covers all of 4 to 10 March.
    EXPECT_EQ(report.dailyStats, DailyStats());
    // Compared with the whole week before it.
    EXPECT_EQ(report.previousTotal, 2400 + 2500 + 500);
    // A running week counts only its days so far.
    const auto running =
        load(Period::week, berlin.date(2024, 3, 5, 12), berlin.date(2024, 3, 5, 12));
    // With now on Tuesday 5 March, the previous week is cut to Monday and Tuesday, 26 and 27
    // February, which gives 3000. The running week's own days give 500 + 4900.
    EXPECT_EQ(running.previousTotal, 3000);
    EXPECT_EQ(running.dailyStats.totalSeconds, 4900 + 500);
}

// A stored end a year ahead (a clock that stepped forward and back) counts in every figure of
// a report as in the day totals: to the end of the segment's day.
TEST_F(ReportDataTest, EveryFigureCountsAFarAheadEndAsTheDayTotalsDo) {
    // Starts at 9:00 Berlin with offset 3600 and ends a year later. Counted to the end of its
    // local day it yields 15 hours.
    fx.segment({.id = "ahead",
                .appID = "A",
                .start = at(2024, 3, 5, 9),
                .end = at(2025, 3, 5, 9),
                .tzOffset = 3600,
                .projectID = "p"});
    fx.segment({.id = "next",
                .appID = "B",
                .start = at(2024, 3, 6, 10),
                .end = at(2024, 3, 6, 10, 30),
                .tzOffset = 3600});
    // Rebuilds the rollups from the segments, so the day totals include both new segments.
    fx.pool().write([](db::Connection& db) { Rollups::rebuildAll(db); });
    // 15 hours of the far-ahead segment plus the 30-minute one on the 6th.
    const double dayTotals = 15 * 3600 + 1800;
    auto sum = [](const std::vector<HourBucket>& buckets) {
        double seconds = 0;
        for (const auto& b : buckets) seconds += b.seconds;
        return seconds;
    };
    for (Period period : {Period::week, Period::month, Period::year}) {
        // The clock stepped back into the segment.
        const Date now = berlin.date(2024, 3, 6, 12);
        const auto report = read([&](db::Connection& db) {
            return ReportQueries::load(db, PeriodSelection{period, now}, now, berlin);
        });
        const std::string name(title(period));
        EXPECT_EQ(report.totalSeconds(), dayTotals) << name;
        EXPECT_EQ(report.daily(),
                  (std::map<std::string, double>{{"2024-03-05", 15 * 3600}, {"2024-03-06", 1800}}))
            << name;
        EXPECT_EQ(report.stats.trackedSeconds, dayTotals) << name;
        // The longest stretch is the clipped 15 hours, not the stored year.
        EXPECT_EQ(report.stats.longestStretch, 15 * 3600) << name;
        EXPECT_EQ(sum(report.hourlyByApp), dayTotals) << name;
        EXPECT_EQ(sum(report.hourlyByProject), dayTotals) << name;
    }
}

}  // namespace
}  // namespace kelto
