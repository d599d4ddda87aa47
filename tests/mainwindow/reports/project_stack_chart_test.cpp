/*
 * Checks the project stack chart. projectBuckets sums daily per-project time into period buckets
 * keyed by root project, and projectStackChart turns buckets into columns over a domain with a
 * legend. projectStackTable lists the buckets as text rows. DurationScale chooses minutes or hours
 * from the tallest value, and a ProjectBucket id joins its start seconds and its project.
 */
#include <gtest/gtest.h>

#include "mainwindow/reports/project_stack_chart_data.h"
#include "mainwindow/reports/report_fixture.h"

namespace kelto {
namespace {

using testing::project;

// The id is the start in seconds, in its shortest form that reads back exactly, with ".0" on whole
// numbers, then a colon and the project ID, or nothing for no project.
TEST(ProjectBucket, IdIsTheShortestRoundTripStartAndTheProject) {
    struct Case {
        double start;
        ProjectKey project;
        const char* id;
    } cases[] = {
        {1700000000.0, "p1", "1700000000.0:p1"},
        {1700000000.5, "p1", "1700000000.5:p1"},
        {1700000000.0, std::nullopt, "1700000000.0:"},
        {0, "x", "0.0:x"},
        {-3600, "x", "-3600.0:x"},
        {0.1, "x", "0.1:x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((ProjectBucket{dateFromSecondsSince1970(c.start), c.project, 5}.id()), c.id);
    }
}

TEST(DurationScale, MinutesBelowTwoHours) {
    struct Case {
        double max;
        bool minutes;
    } cases[] = {{0, true}, {-5, true}, {7199, true}, {7199.99, true}, {7200, false}, {90000, false}};
    for (const auto& c : cases) {
        const DurationScale scale = DurationScale::forMax(c.max);
        EXPECT_EQ(scale.usesMinutes, c.minutes) << c.max;
        EXPECT_EQ(scale.divisor(), c.minutes ? 60 : 3600);
        EXPECT_EQ(scale.label(), c.minutes ? "Minutes" : "Hours");
    }
}

struct MonthFixture : ::testing::Test {
    // Weeks start on Sunday; December 2025 starts on a Monday.
    Calendar calendar{"America/New_York", "en_US"};
    // Client is a root with two children, and Internal is a second root.
    ProjectSeries series{{project("root", "Client", "#FF0000"),
                          project("child1", "Site", "#00FF00", "root"),
                          project("child2", "App", "#0000FF", "root"),
                          project("other", "Internal", "#888888")}};
    DateInterval month{calendar.date(2025, 12, 1), calendar.date(2026, 1, 1)};
    ReportData data;

    void SetUp() override {
        data.dailyByProject = {
            // Two children of one root on one day, and a day of the previous month's week.
            {"2025-12-01", {{"child1", 600}, {"child2", 300}}},
            {"2025-12-03", {{"root", 100}, {std::nullopt, 50}, {"deleted", 25}}},
            {"2025-11-30", {{"other", 9999}}},  // before the period: not read
            {"2025-12-15", {{"other", 7200}}},
        };
    }
};

// Weeks start on Sunday, so December 1 to 7 fall in the week of November 30. That week's root gets
// 600 + 300 + 100 = 1000, and unassigned gets 50 plus the unknown "deleted" 25, which is 75.
// December 15 lands in the week of December 14.
TEST_F(MonthFixture, WeekBucketsRollUpToRootsAndStartAtTheWeek) {
    const auto buckets = projectBuckets(data, CalendarUnit::weekOfYear, month, series, calendar);
    // The November 30 entry is still skipped, although its week holds the 1st, because only days
    // inside the period are read.
    const Date week1 = calendar.date(2025, 11, 30);  // the Sunday before the 1st
    const Date week3 = calendar.date(2025, 12, 14);
    ASSERT_EQ(buckets.size(), 3u);
    std::map<std::string, double> byID;
    for (const auto& b : buckets) byID[b.id()] = b.seconds;
    EXPECT_EQ(byID, (std::map<std::string, double>{
                        {ProjectBucket{week1, "root"}.id(), 1000},
                        // Unassigned time and a project the series does not know merge.
                        {ProjectBucket{week1, std::nullopt}.id(), 75},
                        {ProjectBucket{week3, "other"}.id(), 7200}}));
    EXPECT_TRUE(std::is_sorted(buckets.begin(), buckets.end(),
                               [](const auto& a, const auto& b) { return a.start < b.start; }));
    // Per day, a day without an entry adds nothing.
    const auto days = projectBuckets(data, CalendarUnit::day, month, series, calendar);
    // Daily buckets come from three days: root on the 1st, then root and unassigned on the 3rd,
    // then other on the 15th.
    EXPECT_EQ(days.size(), 4u);
    EXPECT_EQ(days.front().start, calendar.date(2025, 12, 1));
}

TEST_F(MonthFixture, ChartKeepsEveryColumnOfTheDomainAndColoursByProject) {
    const auto buckets = projectBuckets(data, CalendarUnit::weekOfYear, month, series, calendar);
    // The domain runs from Sunday November 30 to Sunday January 4, so it spans five weeks, and
    // each week gets a column even when it is empty.
    const DateInterval domain{calendar.date(2025, 11, 30), calendar.date(2026, 1, 4)};
    const auto chart = projectStackChart(buckets, CalendarUnit::weekOfYear, domain, series, calendar);
    ASSERT_EQ(chart.columns.size(), 5u);
    EXPECT_EQ(chart.columns[0].label, "Nov 30");
    // The tallest column is exactly two hours: hours, and it shows 2.
    EXPECT_FALSE(chart.scale.usesMinutes);
    ASSERT_EQ(chart.columns[2].segments.size(), 1u);
    EXPECT_DOUBLE_EQ(chart.columns[2].segments[0].value, 2);
    EXPECT_TRUE(chart.columns[1].segments.empty());
    // Legend: by total, unassigned last and grey.
    ASSERT_EQ(chart.legend.size(), 3u);
    // Internal's 7200 seconds rank ahead of Client's 1000, and Client's colour comes from its
    // "#FF0000".
    EXPECT_EQ(chart.legend[0].label, "Internal");
    EXPECT_EQ(chart.legend[1].label, "Client");
    EXPECT_EQ(chart.legend[1].color, ChartColor::of(SeriesColor{Rgb{1, 0, 0}, 1}));
    EXPECT_EQ(chart.legend[2].label, "Unassigned");
    EXPECT_EQ(chart.legend[2].color, ChartColor::of(kit::NamedColor::gray, 0.55));
    // Stacked bottom-up in legend order.
    ASSERT_EQ(chart.columns[0].segments.size(), 2u);
    // Series indices are legend positions, so Client (1) stacks under Unassigned (2).
    EXPECT_EQ(chart.columns[0].segments[0].series, 1u);
    EXPECT_EQ(chart.columns[0].segments[1].series, 2u);
}

TEST_F(MonthFixture, TableHasRowsForTimeAndCountsEveryPeriod) {
    std::vector<ProjectBucket> buckets{
        // Given unassigned first: rows within a period follow the legend, unassigned last.
        {calendar.date(2025, 12, 1), std::nullopt, 60},
        {calendar.date(2025, 12, 1), "root", 3900},
        {calendar.date(2025, 12, 8), "other", 0},
    };
    // The Dec 8 bucket has zero seconds and gives no row, yet it still counts toward the two
    // periods in the summary.
    const auto table = projectStackTable(buckets, CalendarUnit::weekOfYear, series, calendar);
    EXPECT_EQ(table.summary, "Time per project, 2 periods");
    EXPECT_EQ(table.columns, (QStringList{"Period", "Project", "Time"}));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0], (QStringList{"Week of Dec 1", "Client", "1h 05m"}));
    EXPECT_EQ(table.rows[1], (QStringList{"Week of Dec 1", "Unassigned", "1m"}));

    const auto empty = projectStackTable({}, CalendarUnit::day, series, calendar);
    EXPECT_EQ(empty.summary, "Time per project, 0 periods");
    EXPECT_TRUE(empty.rows.empty());
    // With no buckets there is still one day column for each of the 31 days of December, the scale
    // counts minutes and the legend is empty.
    const auto chart = projectStackChart({}, CalendarUnit::day, month, series, calendar);
    EXPECT_TRUE(chart.scale.usesMinutes);
    EXPECT_EQ(chart.columns.size(), 31u);
    EXPECT_TRUE(chart.legend.empty());
}

}  // namespace
}  // namespace kelto
