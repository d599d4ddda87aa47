/*
 * Tests HeatmapLayout. level turns a day's seconds into a 0–4 shade relative to a maximum. cells
 * lays out one cell per local day of an interval, with a week column and a weekday row counted
 * from the calendar's first weekday. weekdaySymbols gives the row labels in that same order.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "core/day_key.h"
#include "reporting/heatmap_layout.h"

namespace kelto {
namespace {

// Every positive case fits ceil(4 * seconds / max): 25 gives exactly 1, 26 gives 1.04, rounded up
// to 2, and 0.001 gives 1. Zero, negative and NaN seconds, or a zero maximum, give 0.
TEST(HeatmapLayout, LevelsByQuartersOfTheMaximum) {
    struct Case {
        double seconds, max;
        std::int64_t level;
    } cases[] = {{100, 100, 4}, {25, 100, 1},          {26, 100, 2},    {75, 100, 3},
                 {76, 100, 4},  {0, 100, 0},           {0.001, 100, 1}, {5, 0, 0},
                 {-5, 100, 0},  {std::nan(""), 100, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(HeatmapLayout::level(c.seconds, c.max), c.level) << c.seconds << "/" << c.max;
    }
}

TEST(HeatmapLayout, CellsOfPartialWeeksWithEitherFirstWeekday) {
    // Thu 2 May to Tue 7 May 2024; Sunday is 5 May.
    struct Case {
        const char* locale;
        std::vector<std::int64_t> weeks, weekdays;
    } cases[] = {
        {"en_US", {0, 0, 0, 1, 1, 1}, {4, 5, 6, 0, 1, 2}},
        {"de_DE", {0, 0, 0, 0, 1, 1}, {3, 4, 5, 6, 0, 1}},
    };
    // Thursday is weekday 4 when weeks start on Sunday (en_US) and 3 when they start on Monday
    // (de_DE). The week column goes up on the day whose weekday is 0.
    for (const auto& c : cases) {
        Calendar cal("Europe/Berlin", c.locale);
        // The 500-second day lies outside the interval. Levels show it is not the maximum: the
        // 100-second day gets 4 and the 25-second day gets 1.
        std::map<std::string, double> daily{
            {"2024-05-02", 100}, {"2024-05-04", 25}, {"2024-05-07", 0}, {"2024-05-09", 500}};
        // The end is exclusive, so these bounds give six cells; days missing from the map count as
        // zero seconds.
        auto cells = HeatmapLayout::cells({cal.date(2024, 5, 2), cal.date(2024, 5, 8)}, daily, cal);
        ASSERT_EQ(cells.size(), 6u) << c.locale;
        std::vector<std::int64_t> weeks, weekdays, levels;
        for (const auto& cell : cells) {
            weeks.push_back(cell.week);
            weekdays.push_back(cell.weekday);
            levels.push_back(cell.level);
        }
        EXPECT_EQ(weeks, c.weeks) << c.locale;
        EXPECT_EQ(weekdays, c.weekdays) << c.locale;
        EXPECT_EQ(levels, (std::vector<std::int64_t>{4, 0, 1, 0, 0, 0})) << c.locale;
        // Cell fields in order are the day's start, seconds, week, weekday and level.
        EXPECT_EQ(cells[0], (HeatmapCell{cal.date(2024, 5, 2), 100, 0, c.weekdays[0], 4}));
    }
}

TEST(HeatmapLayout, ShortAndEmptyIntervals) {
    Calendar cal("America/Santiago");
    const Date noon = cal.date(2022, 9, 11, 12);
    // A 60-second interval still yields the whole local day as one cell. Its value is also the
    // maximum, so the level is 4.
    auto cells = HeatmapLayout::cells({noon, noon + 60.0}, {{"2022-09-11", 10}}, cal);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].date, cal.date(2022, 9, 11, 1));  // midnight is skipped that day
    EXPECT_EQ(cells[0].level, 4);
    const Date midnight = cal.date(2022, 9, 12);
    // An interval whose start equals its end covers no day, so there are no cells.
    EXPECT_TRUE(HeatmapLayout::cells({midnight, midnight}, {}, cal).empty());
}

TEST(HeatmapLayout, YearAcrossClockChangesKeepsConsecutiveWeeks) {
    for (const char* locale : {"de_DE", "en_US"}) {
        Calendar cal("Europe/Berlin", locale);
        auto cells = HeatmapLayout::cells({cal.date(2024, 1, 1), cal.date(2025, 1, 1)}, {}, cal);
        // The span is a leap year, so 366 cells, with no day lost or doubled at the clock changes.
        ASSERT_EQ(cells.size(), 366u);
        for (std::size_t i = 1; i < cells.size(); ++i) {
            // A new column exactly when a new week begins.
            const std::int64_t step = cells[i].weekday == 0 ? 1 : 0;
            ASSERT_EQ(cells[i].week, cells[i - 1].week + step) << locale << " " << i;
            ASSERT_EQ(cells[i].weekday, (cells[i - 1].weekday + 1) % 7);
            ASSERT_EQ(cells[i].level, 0);
        }
        // 1 January 2024 is a Monday, 31 December a Tuesday: 52 weeks on either way.
        EXPECT_EQ(cells.back().week, 52) << locale;
    }
}

// Symbols are single letters in the locale's language, rotated so that index 0 matches weekday 0
// of the cells.
TEST(HeatmapLayout, WeekdaySymbolsStartAtTheFirstWeekday) {
    using V = std::vector<std::string>;
    EXPECT_EQ(HeatmapLayout::weekdaySymbols(Calendar("UTC", "en_US")),
              (V{"S", "M", "T", "W", "T", "F", "S"}));
    EXPECT_EQ(HeatmapLayout::weekdaySymbols(Calendar("UTC", "de_DE")),
              (V{"M", "D", "M", "D", "F", "S", "S"}));
}

}  // namespace
}  // namespace kelto
