/*
 * Tests DailyStats, which takes seconds keyed by day string and the list of day starts to report
 * on, with a calendar for weeks and months. It derives active days, the longest streak of active
 * days, the total, the average per active day, and the busiest day, week and month. The days()
 * helper builds consecutive local day starts and keys the seconds by each start's DayKey, so the
 * stats and the test use the same keys. The cases cover ties, days with too little time, the
 * locale's first weekday, clock changes and skipped midnights.
 */
#include <gtest/gtest.h>

#include "core/day_key.h"
#include "reporting/daily_stats.h"

namespace kelto {
namespace {

// Consecutive day starts from a local date, with their seconds keyed by day.
struct Days {
    std::vector<Date> starts;
    std::map<std::string, double> daily;
};

// Asks the calendar for the day starts from the first date up to the date seconds.size() days
// later. out.starts.at(i) throws if the calendar yields fewer starts than there are seconds.
Days days(const Calendar& cal, int y, int m, int d, std::vector<double> seconds) {
    Days out;
    out.starts =
        cal.starts(CalendarUnit::day,
                   {cal.date(y, m, d), cal.date(y, m, d + static_cast<int>(seconds.size()))});
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        out.daily[DayKey::string(out.starts.at(i), cal)] = seconds[i];
    }
    return out;
}

TEST(DailyStats, EmptyDaysGiveTheEmptyStatistics) {
    // The map has a day but the list of day starts is empty, so nothing is counted: only listed
    // days take part.
    DailyStats stats({{"2024-05-01", 500}}, {}, Calendar("UTC"));
    EXPECT_EQ(stats, DailyStats());
    EXPECT_EQ(stats.averagePerActiveDay(), std::nullopt);
}

TEST(DailyStats, ActiveDaysStreakTotalAndBusiestDay) {
    Calendar utc("UTC");
    // Worked: {59, 60, 60, 0, 61} gives 3 active days, because 59 falls short and 60 counts. The
    // longest streak is the two 60 s days. The total, 240, includes the 59 s day, and the average
    // divides that by the active days: 240 / 3 = 80. The busiest day is the last one, with 61 s.
    auto d = days(utc, 2024, 5, 1, {59, 60, 60, 0, 61});
    DailyStats stats(d.daily, d.starts, utc);
    EXPECT_EQ(stats.activeDays, 3);
    EXPECT_EQ(stats.longestStreak, 2);
    EXPECT_EQ(stats.totalSeconds, 240);
    EXPECT_EQ(stats.averagePerActiveDay(), 80);
    EXPECT_EQ(stats.busiestDay, (PeriodTotal{d.starts[4], 61}));
}

TEST(DailyStats, BusiestPeriodsPreferTheEarliestAndNeedTime) {
    Calendar utc("UTC", "de_DE");
    struct Case {
        const char* name;
        std::vector<double> seconds;  // from Tue 30 April 2024
        std::optional<int> busiestDay;
        std::optional<PeriodTotal> week, month;
    } cases[] = {
        {"equal days",
         {0, 40, 40},
         1,
         PeriodTotal{utc.date(2024, 4, 29), 80},
         PeriodTotal{utc.date(2024, 5, 1), 80}},
        {"equal months",
         {50, 50},
         0,
         PeriodTotal{utc.date(2024, 4, 29), 100},
         PeriodTotal{utc.date(2024, 4, 1), 50}},
        {"no time", {0, 0, 0}, std::nullopt, std::nullopt, std::nullopt},
        // Tue 30 April to Tue 7 May: the weeks from 29 April and 6 May tie at 30 s.
        {"equal weeks",
         {0, 0, 0, 0, 0, 30, 10, 20},
         5,
         PeriodTotal{utc.date(2024, 4, 29), 30},
         PeriodTotal{utc.date(2024, 5, 1), 60}},
    };
    for (const auto& c : cases) {
        auto d = days(utc, 2024, 4, 30, c.seconds);
        // The map's other keys are ignored.
        d.daily["2024-04-29"] = 1e6;
        DailyStats stats(d.daily, d.starts, utc);
        if (c.busiestDay) {
            EXPECT_EQ(stats.busiestDay,
                      (PeriodTotal{d.starts.at(*c.busiestDay), c.seconds.at(*c.busiestDay)}))
                << c.name;
        } else {
            EXPECT_EQ(stats.busiestDay, std::nullopt) << c.name;
        }
        EXPECT_EQ(stats.busiestWeek, c.week) << c.name;
        EXPECT_EQ(stats.busiestMonth, c.month) << c.name;
    }
}

TEST(DailyStats, ShortDaysAreNotActiveButCanBeBusiest) {
    // 30 s days stay below the active threshold the 59/60 case shows, yet the earlier of the two
    // is still reported as busiest.
    Calendar utc("UTC");
    auto d = days(utc, 2024, 5, 1, {30, 30});
    DailyStats stats(d.daily, d.starts, utc);
    EXPECT_EQ(stats.activeDays, 0);
    EXPECT_EQ(stats.averagePerActiveDay(), std::nullopt);
    EXPECT_EQ(stats.busiestDay, (PeriodTotal{d.starts[0], 30}));
}

TEST(DailyStats, WeeksFollowTheFirstWeekday) {
    // Sat 11, Sun 12, Mon 13 May 2024.
    struct Case {
        const char* locale;
        int weekStart;
        double seconds;
    } cases[] = {{"en_US", 12, 800}, {"de_DE", 6, 600}};
    // en_US weeks start on Sunday 12 May, holding 500 + 300 = 800 s. de_DE weeks start on Monday,
    // so Sat 11 and Sun 12 belong to the week of 6 May, with 600 s, which beats the 300 s of the
    // week of 13 May.
    for (const auto& c : cases) {
        Calendar cal("Europe/Berlin", c.locale);
        auto d = days(cal, 2024, 5, 11, {100, 500, 300});
        DailyStats stats(d.daily, d.starts, cal);
        EXPECT_EQ(stats.busiestWeek, (PeriodTotal{cal.date(2024, 5, c.weekStart), c.seconds}))
            << c.locale;
    }
}

TEST(DailyStats, DaysAcrossClockChangesAndSkippedMidnights) {
    struct Case {
        const char* zone;
        int y, m, d;
    } cases[] = {{"Europe/Berlin", 2024, 3, 30},
                 {"Europe/Berlin", 2024, 10, 26},
                 {"America/Santiago", 2022, 9, 10},
                 {"Asia/Kolkata", 2024, 5, 1}};
    for (const auto& c : cases) {
        Calendar cal(c.zone, "de_DE");
        // The three days run across a clock change or a missing local midnight; days() must still
        // produce three distinct keys, and the middle day, keyed as the next calendar date, is the
        // busiest.
        auto d = days(cal, c.y, c.m, c.d, {100, 300, 200});
        ASSERT_EQ(d.daily.size(), 3u) << c.zone;
        DailyStats stats(d.daily, d.starts, cal);
        EXPECT_EQ(stats.totalSeconds, 600) << c.zone;
        EXPECT_EQ(stats.longestStreak, 3) << c.zone;
        EXPECT_EQ(stats.busiestDay, (PeriodTotal{d.starts[1], 300})) << c.zone;
        EXPECT_EQ(DayKey::string(stats.busiestDay->start, cal), DayKey::format(c.y, c.m, c.d + 1));
    }
}

}  // namespace
}  // namespace kelto
