/*
 * Tests the queries that ReportQueries builds a report from, plus meetingAdjustment, using
 * segments and rollups on the Berlin calendar. statSegments gives segments that overlap an
 * interval, clipped to it and ending where the day totals end them. statSegmentTable also repairs
 * ids that are not UTF-8. comparisonDays picks the days of the previous period, and
 * dailyByProject, total, rollupFigures and weekdayAverage sum rollup rows. Several tests compare a
 * query with a simpler reference statement, or with rollups rebuilt from the same segments, so the
 * two paths must stay in step.
 */
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "activity_fixture.h"
#include "core/rule_set.h"
#include "db/row.h"
#include "reporting/meeting_adjustment.h"
#include "reporting/report_queries.h"
#include "storage/activity_queries.h"
#include "storage/rollups.h"

namespace kelto {
namespace {

using testing::ActivityFixture;

using ReportQueriesTest = testing::BerlinActivityTest;

TEST_F(ReportQueriesTest, StatSegmentsAreTheOverlappingOnesClipped) {
    // Crosses midnight into the 5th, so it is clipped to 00:00 to 00:20 and keeps project p.
    fx.segment({.id = "across-start",
                .appID = "A",
                .start = at(2024, 3, 4, 23, 50),
                .end = at(2024, 3, 5, 0, 20),
                .projectID = "p"});
    // Ends exactly at the interval start. The overlap test is strict, so this segment is left out.
    fx.segment(
        {.id = "ends-at-start", .appID = "A", .start = at(2024, 3, 4, 23), .end = at(2024, 3, 5)});
    fx.segment({.id = "deleted",
                .appID = "A",
                .start = at(2024, 3, 5, 9),
                .end = at(2024, 3, 5, 10),
                .deleted = true});
    // Runs past midnight, so its end is lowered to the interval end, 00:00 on the 6th.
    fx.segment({.id = "across-end",
                .appID = "B",
                .start = at(2024, 3, 5, 23, 50),
                .end = at(2024, 3, 6, 0, 10)});
    // Starts exactly at the interval end, so the strict start test leaves it out.
    fx.segment(
        {.id = "starts-at-end", .appID = "B", .start = at(2024, 3, 6), .end = at(2024, 3, 6, 1)});
    const DateInterval day{berlin.date(2024, 3, 5), berlin.date(2024, 3, 6)};
    auto segments = read([&](db::Connection& db) { return ReportQueries::statSegments(db, day); });
    // Only two of the five segments remain, in start order.
    EXPECT_EQ(segments,
              (std::vector<StatSegment>{
                  {"A", "p", berlin.date(2024, 3, 5), berlin.date(2024, 3, 5, 0, 20)},
                  {"B", std::nullopt, berlin.date(2024, 3, 5, 23, 50), berlin.date(2024, 3, 6)}}));
}

// The statement also bounds the start from below, since no segment lasts longer than a 25-hour
// day; it must give exactly the rows of the statement without that bound.
TEST_F(ReportQueriesTest, StatSegmentsMatchTheStatementWithoutTheLowerBound) {
    // The fixed seed 5 makes the 400 random segments the same on every run. Every third segment
    // takes its length from the list, which includes zero and 90000 seconds, the longest length
    // the lower bound allows for.
    std::mt19937_64 random(5);
    const double first = at(2024, 3, 1);
    const double lengths[] = {0, 1, 59.5, 3600, 43200, 86399, 90000};
    for (int i = 0; i < 400; ++i) {
        const double start = first + static_cast<double>(random() % (10 * 86400));
        const double length =
            i % 3 == 0 ? lengths[random() % 7] : static_cast<double>(random() % 5000);
        fx.segment({.id = "s" + std::to_string(i),
                    .appID = "app" + std::to_string(random() % 4),
                    .start = start,
                    .end = start + length,
                    .projectID = random() % 2 ? std::optional<std::string>("p") : std::nullopt,
                    .deleted = random() % 10 == 0});
    }
    // Two segments of 90000 seconds end exactly at probe and 1 ms after it. Over the probe day the
    // first must drop out through the strict end test and the second must stay. So the lower bound
    // may be no tighter than 90000 seconds.
    const double probe = first + 5 * 86400;
    for (double start : {probe - 90000, probe - 90000 + 0.001}) {
        fx.segment({.id = "edge" + std::to_string(start),
                    .appID = "edge",
                    .start = start,
                    .end = start + 90000});
    }
    // Same columns and filters as statSegments, bounded only by the interval. countedEnd supplies
    // the end as the rollups count it.
    const std::string unbounded = "SELECT app_id, project_id, started_at, " +
                                  Rollups::countedEnd() +
                                  " FROM activity_segment s\n"
                                  "WHERE deleted = 0 AND ended_at > :start AND started_at < :end\n"
                                  "ORDER BY started_at, id";
    // The edge day, then 30 random intervals. They start between a day before the data and ten
    // days after it, and last up to three days, including empty ones.
    std::vector<DateInterval> probes = {
        {dateFromSecondsSince1970(probe), dateFromSecondsSince1970(probe + 86400)}};
    for (int i = 0; i < 30; ++i) {
        const double start = first + static_cast<double>(random() % (11 * 86400)) - 86400;
        probes.push_back(
            {dateFromSecondsSince1970(start),
             dateFromSecondsSince1970(start + static_cast<double>(random() % (3 * 86400)))});
    }
    read([&](db::Connection& db) {
        for (const auto& interval : probes) {
            const double start = secondsSince1970(interval.start);
            const double end = secondsSince1970(interval.end);
            auto st =
                db::prepare(db, unbounded, db::NamedArguments{{":start", start}, {":end", end}});
            std::vector<StatSegment> expected;
            while (st.executeStep()) {
                const db::Row row(st);
                // Clips the way statSegments should: the start is raised to the interval start,
                // and the end is lowered to the interval end but never below the clipped start.
                const double from = std::max(row.real(2), start);
                expected.push_back(
                    {row.text(0), row.optionalText(1), dateFromSecondsSince1970(from),
                     dateFromSecondsSince1970(std::max(from, std::min(row.real(3), end)))});
            }
            // Both lists are sorted on every field, because only the set of rows is compared, not
            // the order each side returns.
            auto byStart = [](const StatSegment& a, const StatSegment& b) {
                return std::tie(a.startedAt, a.endedAt, a.appID, a.projectID) <
                       std::tie(b.startedAt, b.endedAt, b.appID, b.projectID);
            };
            auto got = ReportQueries::statSegments(db, interval);
            std::sort(got.begin(), got.end(), byStart);
            std::sort(expected.begin(), expected.end(), byStart);
            EXPECT_EQ(got, expected) << start << " " << end;
        }
    });
}

// Ends far ahead stop at the interval's end, ends before their start make empty segments.
TEST_F(ReportQueriesTest, StatSegmentsEndByTheIntervalAndNeverBeforeTheirStart) {
    // Its far-ahead end is cut at the interval end.
    fx.segment({.id = "runaway", .appID = "A", .start = at(2024, 3, 5, 9), .end = 32503680000});
    // Its end is stored five hours before its start, so it comes back as an empty segment at its
    // own start.
    fx.segment(
        {.id = "backwards", .appID = "B", .start = at(2024, 3, 5, 10), .end = at(2024, 3, 5, 5)});
    const DateInterval day{berlin.date(2024, 3, 5), berlin.date(2024, 3, 6)};
    EXPECT_EQ(read([&](db::Connection& db) { return ReportQueries::statSegments(db, day); }),
              (std::vector<StatSegment>{
                  {"A", std::nullopt, berlin.date(2024, 3, 5, 9), day.end},
                  {"B", std::nullopt, berlin.date(2024, 3, 5, 10), berlin.date(2024, 3, 5, 10)}}));
}

// Long segments of one start and end but different offsets each end where their own day ends,
// as in the day totals.
TEST_F(ReportQueriesTest, LongSegmentsOfOneStartAndEndEachEndAsTheirDayTotalsDo) {
    // Every segment starts at 20:00 Berlin, which is 19:00 UTC, and lasts a year. At offset 3600
    // its day ends at Berlin midnight, 4 hours later. At -36000 the start is 09:00 local, so it
    // runs 15 hours. So A and C agree and B differs.
    const double start = at(2024, 3, 5, 20);
    int n = 0;
    for (const auto& [app, offset] : {std::pair{"A", 3600}, {"B", -36000}, {"C", 3600}}) {
        fx.segment({.id = "s" + std::to_string(n++),
                    .appID = app,
                    .start = start,
                    .end = start + 86400 * 365,
                    .tzOffset = offset});
    }
    const DateInterval week{berlin.date(2024, 3, 4), berlin.date(2024, 3, 11)};
    // Rebuilds the rollups so daily_rollup holds the day totals these segments give.
    fx.pool().write([](db::Connection& db) { Rollups::rebuildAll(db); });
    read([&](db::Connection& db) {
        std::map<std::string, double> counted;
        for (const auto& s : ReportQueries::statSegments(db, week)) {
            counted[s.appID] += secondsBetween(s.startedAt, s.endedAt);
        }
        std::map<std::string, double> dayTotals;
        // Adds each app's rollup rows over every day. These must equal the sum of its clipped stat
        // segments.
        auto st = db::prepare(db, "SELECT app_id, SUM(seconds) FROM daily_rollup GROUP BY app_id");
        while (st.executeStep())
            dayTotals[st.getColumn(0).getString()] = st.getColumn(1).getDouble();
        EXPECT_EQ(counted, dayTotals);
        EXPECT_NE(counted["A"], counted["B"]);
    });
}

TEST_F(ReportQueriesTest, StatSegmentIdsThatAreNotUtf8AreRepaired) {
    // Both app ids end in a byte that is not UTF-8, and the project id ends in a broken two-byte
    // sequence.
    fx.segment({.id = "1",
                .appID = "A\xFF",
                .start = at(2024, 3, 5, 9),
                .end = at(2024, 3, 5, 10),
                .projectID = "p\xC3"});
    fx.segment(
        {.id = "2", .appID = "A\xFE", .start = at(2024, 3, 5, 10), .end = at(2024, 3, 5, 11)});
    const DateInterval day{berlin.date(2024, 3, 5), berlin.date(2024, 3, 6)};
    const auto table =
        read([&](db::Connection& db) { return ReportQueries::statSegmentTable(db, day); });
    const std::vector<SegmentTable::Row> rows(table.rows().begin(), table.rows().end());
    ASSERT_EQ(rows.size(), 2u);
    // One app to the statistics, as it reads everywhere else.
    EXPECT_EQ(rows[0].app, rows[1].app);
    EXPECT_EQ(table.segments()[0], (StatSegment{"A\uFFFD", "p\uFFFD", berlin.date(2024, 3, 5, 9),
                                                berlin.date(2024, 3, 5, 10)}));
}

TEST_F(ReportQueriesTest, ComparisonDaysCutThePreviousPeriodToTheDaysBegun) {
    // Each case gives a period, its anchor, the current moment, and the day range of the previous
    // period to compare with.
    struct Case {
        const char* name;
        Period period;
        Date anchor;
        Date now;
        DayRange expected;
    } cases[] = {
        {"running week",
         Period::week,
         berlin.date(2024, 3, 6, 10),
         berlin.date(2024, 3, 6, 10),
         {"2024-02-26", "2024-02-28"}},
        {"past week",
         Period::week,
         berlin.date(2024, 3, 6, 10),
         berlin.date(2024, 3, 13, 10),
         {"2024-02-26", "2024-03-03"}},
        {"today",
         Period::day,
         berlin.date(2024, 3, 5, 8),
         berlin.date(2024, 3, 5, 15),
         {"2024-03-04", "2024-03-04"}},
        {"31 March",
         Period::month,
         berlin.date(2024, 3, 31, 12),
         berlin.date(2024, 3, 31, 12),
         {"2024-02-01", "2024-02-29"}},
        {"future month",
         Period::month,
         berlin.date(2024, 5, 10),
         berlin.date(2024, 3, 5),
         {"2024-04-01", "2024-04-30"}},
        {"leap year",
         Period::year,
         berlin.date(2024, 3, 1, 9),
         berlin.date(2024, 3, 1, 9),
         {"2023-01-01", "2023-03-02"}},
        {"now at the period's end",
         Period::day,
         berlin.date(2024, 3, 5, 8),
         berlin.date(2024, 3, 6),
         {"2024-03-04", "2024-03-04"}},
    };
    // A running period compares with as many days of the previous period as it has begun.
    // Wednesday 6 March gives 26 to 28 February. On 1 March 2024, day 61 of the year (31 + 29 +
    // 1), 2023 is cut to 1 January to 2 March. A period that has ended, or not begun, as May has,
    // compares with the whole previous period. A March that has reached the 31st compares with all
    // 29 days of February.
    for (const auto& c : cases) {
        EXPECT_EQ(ReportQueries::comparisonDays({c.period, c.anchor}, c.now, berlin), c.expected)
            << c.name;
    }
}

TEST_F(ReportQueriesTest, DailyFiguresSumEveryRollupRowOfAGroup) {
    // Zero rows still add: p on the 5th is 0 + 90 + 30 = 120.
    fx.rollup("2024-03-05", "d1", "A", "p", 0);
    fx.rollup("2024-03-05", "d2", "A", "p", 90);
    fx.rollup("2024-03-05", "d1", "B", "p", 30);
    // Unassigned on the 5th sums to 50 - 50 = 0, and that group is left out of the map.
    fx.rollup("2024-03-05", "d1", "A", std::nullopt, 50);
    fx.rollup("2024-03-05", "d2", "A", std::nullopt, -50);
    fx.rollup("2024-03-06", "d1", "A", std::nullopt, 20);
    fx.rollup("2024-03-06", "d2", "A", std::nullopt, 0);
    // Falls after the range and must not count.
    fx.rollup("2024-03-07", "d1", "A", "p", 1000);
    const DayRange days{"2024-03-05", "2024-03-06"};
    auto daily = read([&](db::Connection& db) { return ReportQueries::dailyByProject(db, days); });
    EXPECT_EQ(daily, (std::map<std::string, ProjectSeconds>{{"2024-03-05", {{"p", 120}}},
                                                            {"2024-03-06", {{std::nullopt, 20}}}}));
    // The range total is 120 + 20 = 140.
    EXPECT_EQ(read([&](db::Connection& db) { return ReportQueries::total(db, days); }), 140);
    // A range with no rows totals 0, not null.
    EXPECT_EQ(read([&](db::Connection& db) {
                  return ReportQueries::total(db, DayRange{"2025-01-01", "2025-12-31"});
              }),
              0);
}

// The report reads its per-app and per-day figures from one pass over the rollups; they must be
// exactly what the two grouped statements give.
TEST_F(ReportQueriesTest, RollupFiguresEqualTheGroupedStatements) {
    fx.app("A", "alpha");
    fx.app("B", "Beta");
    // D shares B's name, which tests the order of ties.
    fx.app("D", "Beta");
    fx.app("N", "Negative");
    struct Rollup {
        const char* day;
        const char* device;
        std::optional<std::string> app, project;
        double seconds;
    } rows[] = {
        {"2024-03-05", "d1", "A", "p", 30},  {"2024-03-05", "d2", "A", "p", 90.5},
        {"2024-03-05", "d1", "B", "p", 120}, {"2024-03-06", "d1", "A", std::nullopt, 0.25},
        {"2024-03-06", "d1", "C", "q", 120}, {"2024-03-06", "d1", "D", std::nullopt, 120},
        {"2024-03-06", "d1", "N", "q", -60}, {"2024-03-06", "d2", "N", "q", 20},
        {"2024-03-07", "d1", "Z", "q", 0},   {"2024-03-07", "d1", std::nullopt, "r", 15},
        {"2024-03-08", "d1", "A", "p", 999}, {"2024-03-04", "d1", "B", "q", 999},
    };
    // Rows on 4 March and 8 March lie just outside the range.
    for (const auto& r : rows) fx.rollup(r.day, r.device, r.app, r.project, r.seconds);
    const DayRange days{"2024-03-05", "2024-03-07"};
    read([&](db::Connection& db) {
        // A sums 30 + 90.5 + 0.25 = 120.75 and leads. N nets -60 + 20 = -40 and Z has 0, so both
        // drop out. C has no app row. The null app becomes an empty id and name.
        const auto figures = ReportQueries::rollupFigures(db, days);
        EXPECT_EQ(figures.appUsage, ActivityQueries::appUsage(db, days));
        EXPECT_EQ(figures.dailyByProject, ReportQueries::dailyByProject(db, days));
        // Equal seconds by name in byte order; no app row: the id; not positive: left out.
        EXPECT_EQ(figures.appUsage, (std::vector<AppUsage>{{"A", "alpha", 120.75},
                                                           {"B", "Beta", 120},
                                                           {"D", "Beta", 120},
                                                           {"C", "C", 120},
                                                           {"", "", 15}}));
        // A range without rows gives default figures.
        EXPECT_EQ(ReportQueries::rollupFigures(db, {"2023-01-01", "2023-12-31"}),
                  ReportQueries::RollupFigures{});
    });
}

TEST_F(ReportQueriesTest, WeekdayAverageCountsDaysOfAtLeastAMinute) {
    const Date tuesday = berlin.date(2024, 3, 5);
    auto average = [&] {
        return read(
            [&](db::Connection& db) { return ReportQueries::weekdayAverage(db, tuesday, berlin); });
    };
    // No rollups at all means no average.
    EXPECT_EQ(average(), std::nullopt);
    fx.rollup("2024-02-27", "d1", "A", std::nullopt, 30);
    fx.rollup("2024-01-16", "d1", "A", std::nullopt, 59.99);
    // 30 and 59.99 seconds fall short of a minute, so there is still no day that counts.
    EXPECT_EQ(average(), std::nullopt);

    fx.rollup("2024-02-20", "d1", "A", std::nullopt, 120);
    // Exactly 60 seconds counts.
    fx.rollup("2024-02-06", "d1", "A", "p", 60);
    // A day of several rows counts by its sum.
    fx.rollup("2024-01-30", "d1", "A", std::nullopt, 40);
    fx.rollup("2024-01-30", "d2", "A", std::nullopt, 40);
    // 23 January nets 100 - 50 = 50 across two apps, which is below a minute, so that day drops
    // out.
    fx.rollup("2024-01-23", "d1", "A", std::nullopt, 100);
    fx.rollup("2024-01-23", "d2", "B", std::nullopt, -50);
    // Not the same weekday, not within eight weeks, or the day itself.
    fx.rollup("2024-02-28", "d1", "A", std::nullopt, 1000);
    // 2 January is nine weeks back, past the eight-week window that still reaches 16 January.
    fx.rollup("2024-01-02", "d1", "A", std::nullopt, 1000);
    fx.rollup("2024-03-05", "d1", "A", std::nullopt, 1000);
    // The counted days are 20 February (120), 6 February (60) and 30 January (40 + 40).
    EXPECT_DOUBLE_EQ(*average(), (120.0 + 60 + 80) / 3);
}

TEST(MeetingAdjustment, SumsTheDaysOfTheMeetingsRulesMatch) {
    Calendar berlin("Europe/Berlin", "de_DE");
    Project project;
    project.id = "p";
    project.name = "Meetings";
    ProjectRule rule;
    rule.id = "r";
    rule.projectID = "p";
    RuleCondition condition;
    condition.id = "c";
    condition.ruleID = "r";
    condition.field = RuleField::calendarEventTitle;
    condition.op = RuleOperator::equals;
    condition.value = "Standup";
    // The one rule sends events titled exactly Standup to project p, and Lunch matches nothing.
    const RuleSet rules({project}, {rule}, {condition});

    auto event = [&](std::string id, std::string title, Date start, Date end) {
        CalendarEvent e;
        e.id = std::move(id);
        e.title = std::move(title);
        e.start = start;
        e.end = end;
        return e;
    };
    // Two days' standups of an hour; unassigned work overlaps half of the first.
    const std::vector<CalendarEvent> events = {
        event("1", "Standup", berlin.date(2024, 3, 5, 9), berlin.date(2024, 3, 5, 10)),
        event("2", "Standup", berlin.date(2024, 3, 6, 9), berlin.date(2024, 3, 6, 10)),
        event("3", "Lunch", berlin.date(2024, 3, 6, 12), berlin.date(2024, 3, 6, 13)),
    };
    // An unassigned segment from 9:30 to 11:00 on the 5th overlaps the first standup from 9:30 to
    // 10:00.
    const std::vector<StatSegment> segments = {
        {"A", std::nullopt, berlin.date(2024, 3, 5, 9, 30), berlin.date(2024, 3, 5, 11)}};
    const DateInterval week{berlin.date(2024, 3, 4), berlin.date(2024, 3, 11)};
    // p gains both standup hours, 7200. The unassigned time loses its 1800 seconds of overlap.
    EXPECT_EQ(meetingAdjustment(events, rules, segments, berlin, week),
              (ProjectSeconds{{"p", 7200}, {std::nullopt, -1800}}));

    // Only the period's part of a standup from year 1 to year 9999 counts, and only it is split
    // into days.
    const std::vector<CalendarEvent> endless = {
        event("4", "Standup", berlin.date(1, 1, 1), berlin.date(9999, 12, 31))};
    const DateInterval twoDays{berlin.date(2024, 3, 5), berlin.date(2024, 3, 7)};
    // The event is cut to the two days, which gives 2 × 86400 to p. The whole 90-minute segment
    // falls inside it, so unassigned loses 5400.
    EXPECT_EQ(meetingAdjustment(endless, rules, segments, berlin, twoDays),
              (ProjectSeconds{{"p", 2 * 86400.0}, {std::nullopt, -5400}}));
}

}  // namespace
}  // namespace kelto
