/*
 * Checks HeatmapGrid, which lays HeatmapLayout cells into week columns of seven weekday places. It
 * also labels the rows and months, writes a help text for each cell and clamps levels to shades.
 * Each week holds optional cell indices, left empty where a place falls outside the period.
 */
#include <gtest/gtest.h>

#include "mainwindow/reports/heatmap_grid.h"

namespace kelto {
namespace {

namespace G = HeatmapGrid;

// Builds the cells for one calendar month, from its 1st to the 1st of the next, with optional
// per-day seconds.
std::vector<HeatmapCell> monthCells(const Calendar& calendar, int year, int month,
                                    std::map<std::string, double> daily = {}) {
    const Date start = calendar.date(year, month, 1);
    return HeatmapLayout::cells({start, calendar.adding(CalendarUnit::month, 1, start)}, daily, calendar);
}

TEST(HeatmapGrid, WeeksLeaveEmptyPlacesAroundTheMonth) {
    // October 2025 starts on a Wednesday.
    const Calendar sundayFirst("America/New_York", "en_US");
    const auto cells = monthCells(sundayFirst, 2025, 10);
    const auto weeks = G::presentWeeks(cells);
    ASSERT_EQ(weeks.size(), 5u);
    // With Sunday first, Sunday to Tuesday stay empty and the Wednesday 1st, cell 0, takes place
    // 3; the 31st is cell 30.
    EXPECT_FALSE(weeks[0][0] || weeks[0][1] || weeks[0][2]);
    EXPECT_EQ(weeks[0][3], 0u);
    EXPECT_EQ(weeks[4][5], 30u);  // Friday the 31st, then one empty place
    EXPECT_FALSE(weeks[4][6]);
    // Monday-first: two empty places before the 1st.
    const auto monday = G::presentWeeks(monthCells(Calendar("Europe/Berlin", "en_GB"), 2025, 10));
    // With Monday first, the Wednesday 1st moves to place 2.
    EXPECT_FALSE(monday[0][1]);
    EXPECT_EQ(monday[0][2], 0u);

    // No cells: the year shows one empty week, the month none.
    EXPECT_EQ(G::allWeeks({}).size(), 1u);
    EXPECT_FALSE(G::allWeeks({})[0][0]);
    EXPECT_TRUE(G::presentWeeks({}).empty());
}

// Year rows label every other weekday from the second row on: places 1, 3 and 5 read M, W, F in
// en_US and T, T, S in en_GB, where weeks start on Monday.
TEST(HeatmapGrid, WeekdayRowsFollowTheFirstWeekday) {
    struct Case {
        const char* locale;
        std::array<const char*, 7> rows;
        std::array<const char*, 7> symbols;
    } cases[] = {
        {"en_US", {"", "M", "", "W", "", "F", ""}, {"S", "M", "T", "W", "T", "F", "S"}},
        {"en_GB", {"", "T", "", "T", "", "S", ""}, {"M", "T", "W", "T", "F", "S", "S"}},
    };
    for (const auto& c : cases) {
        const Calendar calendar("UTC", c.locale);
        const auto rows = G::yearRowLabels(calendar);
        const auto symbols = G::weekdaySymbols(calendar);
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(rows[i], c.rows[i]) << c.locale << i;
            EXPECT_EQ(symbols[i], c.symbols[i]) << c.locale << i;
        }
    }
}

TEST(HeatmapGrid, HelpTextMonthLabelsAndShades) {
    const Calendar calendar("America/New_York", "en_US");
    // 3900 seconds is one hour and five minutes, which reads "1h 05m"; zero seconds reads "0s".
    HeatmapCell cell{calendar.date(2025, 3, 3), 3900, 0, 1, 2};
    EXPECT_EQ(G::cellHelp(cell, calendar), "Mon, Mar 3: 1h 05m");
    cell.seconds = 0;
    EXPECT_EQ(G::cellHelp(cell, calendar), "Mon, Mar 3: 0s");

    // A period from mid-November: no label for November, December over the week of its 1st.
    const DateInterval interval{calendar.date(2025, 11, 12), calendar.date(2026, 1, 1)};
    const auto cells = HeatmapLayout::cells(interval, {}, calendar);
    // A month gets a label only when its 1st lies inside the period, so a period starting
    // mid-November yields just one label.
    const auto labels = G::monthLabels(cells, calendar);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "Dec");
    EXPECT_EQ(labels[0].week, 3);  // Nov 9, 16, 23, then the week of Nov 30

    struct Case {
        std::int64_t level;
        std::int64_t shade;
    } shades[] = {{-1, 0}, {0, 0}, {3, 3}, {4, 4}, {5, 4}, {1000, 4}};
    // Levels below 0 give shade 0 and levels above 4 give shade 4, so shades stay within 0 to 4.
    for (const auto& c : shades) EXPECT_EQ(G::shade(c.level), c.shade);
}

}  // namespace
}  // namespace kelto
