#include <gtest/gtest.h>

#include "activity_fixture.h"
#include "core/rule_set.h"
#include "reporting/meeting_adjustment.h"
#include "reporting/report_queries.h"

namespace kelto {
namespace {

using testing::ActivityFixture;

using ReportQueriesTest = testing::BerlinActivityTest;

TEST_F(ReportQueriesTest, StatSegmentsAreTheOverlappingOnesClipped) {
    fx.segment({.id = "across-start",
                .appID = "A",
                .start = at(2024, 3, 4, 23, 50),
                .end = at(2024, 3, 5, 0, 20),
                .projectID = "p"});
    fx.segment(
        {.id = "ends-at-start", .appID = "A", .start = at(2024, 3, 4, 23), .end = at(2024, 3, 5)});
    fx.segment({.id = "deleted",
                .appID = "A",
                .start = at(2024, 3, 5, 9),
                .end = at(2024, 3, 5, 10),
                .deleted = true});
    fx.segment({.id = "across-end",
                .appID = "B",
                .start = at(2024, 3, 5, 23, 50),
                .end = at(2024, 3, 6, 0, 10)});
    fx.segment(
        {.id = "starts-at-end", .appID = "B", .start = at(2024, 3, 6), .end = at(2024, 3, 6, 1)});
    const DateInterval day{berlin.date(2024, 3, 5), berlin.date(2024, 3, 6)};
    auto segments = read([&](db::Connection& db) { return ReportQueries::statSegments(db, day); });
    EXPECT_EQ(segments,
              (std::vector<StatSegment>{
                  {"A", "p", berlin.date(2024, 3, 5), berlin.date(2024, 3, 5, 0, 20)},
                  {"B", std::nullopt, berlin.date(2024, 3, 5, 23, 50), berlin.date(2024, 3, 6)}}));
}

TEST_F(ReportQueriesTest, ComparisonDaysCutThePreviousPeriodToTheDaysBegun) {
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
    for (const auto& c : cases) {
        EXPECT_EQ(ReportQueries::comparisonDays({c.period, c.anchor}, c.now, berlin), c.expected)
            << c.name;
    }
}

TEST_F(ReportQueriesTest, DailyFiguresSumEveryRollupRowOfAGroup) {
    fx.rollup("2024-03-05", "d1", "A", "p", 0);
    fx.rollup("2024-03-05", "d2", "A", "p", 90);
    fx.rollup("2024-03-05", "d1", "B", "p", 30);
    fx.rollup("2024-03-05", "d1", "A", std::nullopt, 50);
    fx.rollup("2024-03-05", "d2", "A", std::nullopt, -50);
    fx.rollup("2024-03-06", "d1", "A", std::nullopt, 20);
    fx.rollup("2024-03-06", "d2", "A", std::nullopt, 0);
    fx.rollup("2024-03-07", "d1", "A", "p", 1000);
    const DayRange days{"2024-03-05", "2024-03-06"};
    auto daily = read([&](db::Connection& db) { return ReportQueries::dailyByProject(db, days); });
    EXPECT_EQ(daily, (std::map<std::string, ProjectSeconds>{{"2024-03-05", {{"p", 120}}},
                                                            {"2024-03-06", {{std::nullopt, 20}}}}));
    EXPECT_EQ(read([&](db::Connection& db) { return ReportQueries::total(db, days); }), 140);
    EXPECT_EQ(read([&](db::Connection& db) {
                  return ReportQueries::total(db, DayRange{"2025-01-01", "2025-12-31"});
              }),
              0);
}

TEST_F(ReportQueriesTest, WeekdayAverageCountsDaysOfAtLeastAMinute) {
    const Date tuesday = berlin.date(2024, 3, 5);
    auto average = [&] {
        return read(
            [&](db::Connection& db) { return ReportQueries::weekdayAverage(db, tuesday, berlin); });
    };
    EXPECT_EQ(average(), std::nullopt);
    fx.rollup("2024-02-27", "d1", "A", std::nullopt, 30);
    fx.rollup("2024-01-16", "d1", "A", std::nullopt, 59.99);
    EXPECT_EQ(average(), std::nullopt);

    fx.rollup("2024-02-20", "d1", "A", std::nullopt, 120);
    fx.rollup("2024-02-06", "d1", "A", "p", 60);
    // A day of several rows counts by its sum.
    fx.rollup("2024-01-30", "d1", "A", std::nullopt, 40);
    fx.rollup("2024-01-30", "d2", "A", std::nullopt, 40);
    fx.rollup("2024-01-23", "d1", "A", std::nullopt, 100);
    fx.rollup("2024-01-23", "d2", "B", std::nullopt, -50);
    // Not the same weekday, not within eight weeks, or the day itself.
    fx.rollup("2024-02-28", "d1", "A", std::nullopt, 1000);
    fx.rollup("2024-01-02", "d1", "A", std::nullopt, 1000);
    fx.rollup("2024-03-05", "d1", "A", std::nullopt, 1000);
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
    const std::vector<StatSegment> segments = {
        {"A", std::nullopt, berlin.date(2024, 3, 5, 9, 30), berlin.date(2024, 3, 5, 11)}};
    EXPECT_EQ(meetingAdjustment(events, rules, segments, berlin),
              (ProjectSeconds{{"p", 7200}, {std::nullopt, -1800}}));
}

}  // namespace
}  // namespace kelto
