/*
 * Checks Trend::buckets, which turns a period into bars of seconds. For a day it splits the
 * segments into clock-hour bars. For weeks and months it reads one bar per day from the totals
 * keyed by date, and for a year it sums those keys by month. Zones with daylight-saving changes
 * and one with a half-hour offset check that the bars follow the local clock.
 */
#include <gtest/gtest.h>

#include "mainwindow/timeline/timeline_fixture.h"
#include "mainwindow/timeline/trend.h"

namespace kelto {
namespace {

using testing::DayClock;
using testing::segment;

// Reduces bars to their seconds so whole vectors can be compared.
std::vector<double> seconds(const std::vector<TrendBucket>& bars) {
    std::vector<double> out;
    for (const auto& b : bars) out.push_back(b.seconds);
    return out;
}

TEST(TrendBuckets, ADayHasOneBarPerClockHourFromTheSegments) {
    // Each case gives a zone, a date and the expected number of hourly bars: 23 on the spring
    // change and 25 on the autumn one.
    struct Case {
        const char* zone;
        int month, day;
        std::size_t bars;
    } cases[] = {
        {"Europe/Berlin", 5, 14, 24},
        {"Europe/Berlin", 3, 31, 23},
        {"Europe/Berlin", 10, 27, 25},
        {"Asia/Kolkata", 5, 14, 24},
    };
    for (const auto& c : cases) {
        const DayClock day{Calendar(c.zone), 2024, c.month, c.day};
        const std::vector<TimelineSegment> segments = {
            segment("a", "Mail", day.at(9, 50), day.at(10, 20)),
            segment("b", "Web", day.at(10), day.at(10, 10)),
            segment("before", "Web", day.at(-3), day.at(-1)),
            segment("after", "Web", day.at(25), day.at(26)),
        };
        // The daily totals are empty here, so a day reads only the segments.
        auto bars = Trend::buckets({Period::day, day.at(12)}, {}, segments, day.calendar);
        ASSERT_EQ(bars.size(), c.bars) << c.zone << " " << c.month;
        EXPECT_EQ(bars.front().start, day.at(0));
        double total = 0;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            // Every bar starts on a clock hour of the zone, half-hour zones included.
            EXPECT_EQ(day.calendar.components(bars[i].start).minute, 0);
            if (i > 0) {
                EXPECT_EQ(secondsBetween(bars[i - 1].start, bars[i].start), 3600);
            }
            total += bars[i].seconds;
        }
        // 2400 is segment a's 1800 seconds plus b's 600. The segments before and after the day add
        // nothing.
        EXPECT_EQ(total, 2400);
        // Finds the 9 o'clock bar: on the 23-hour day one earlier hour is missing, and on the
        // 25-hour day one is repeated. Segment a puts 600 seconds into it and 1200 into the next
        // bar, where b adds 600 for a total of 1800.
        const std::size_t nine = c.bars == 24 ? 9 : c.bars == 23 ? 8 : 10;
        EXPECT_EQ(bars[nine].seconds, 600) << c.zone << " " << c.month;
        EXPECT_EQ(bars[nine + 1].seconds, 1800) << c.zone << " " << c.month;
    }
}

TEST(TrendBuckets, WeeksAndMonthsReadTheDailyTotals) {
    const DayClock wednesday{Calendar("Europe/Berlin", "de_DE"), 2024, 3, 27};
    const std::map<std::string, double> daily = {
        {"2024-03-24", 99},  // the Sunday before a Monday-first week
        {"2024-03-25", 10},  {"2024-03-27", 30}, {"2024-03-31", 70}, {"2024-04-01", 99},
    };
    auto week = Trend::buckets({Period::week, wednesday.at(12)}, daily,
                               {segment("ignored", "Mail", wednesday.at(9), wednesday.at(10))},
                               wednesday.calendar);
    // The week runs Monday the 25th to Sunday the 31st. The 24th and April 1st fall outside it,
    // days without a key read 0, and the segment is ignored for weeks.
    EXPECT_EQ(seconds(week), (std::vector<double>{10, 0, 30, 0, 0, 0, 70}));
    EXPECT_EQ(week.front().start, wednesday.calendar.date(2024, 3, 25));
    // The 23-hour Sunday still starts at midnight.
    EXPECT_EQ(week.back().start, wednesday.calendar.date(2024, 3, 31));

    struct Case {
        int month;
        std::size_t days;
    } months[] = {{2, 29}, {3, 31}, {4, 30}, {10, 31}};
    for (const auto& c : months) {
        auto bars = Trend::buckets({Period::month, wednesday.calendar.date(2024, c.month, 10)},
                                   daily, {}, wednesday.calendar);
        EXPECT_EQ(bars.size(), c.days) << c.month;
    }
}

TEST(TrendBuckets, AYearSumsEachMonthsDayKeys) {
    const Calendar calendar("America/New_York");
    const std::map<std::string, double> daily = {
        {"2023-01-31", 1000}, {"2024-01-01", 1}, {"2024-01-31", 2}, {"2024-02-01", 4},
        {"2024-12-31", 8},    {"2025-01-01", 1000},
    };
    // January sums 1 and 2 to 3, February holds 4, and December holds 8. The keys from 2023 and
    // 2025 fall outside the year.
    auto bars = Trend::buckets({Period::year, calendar.date(2024, 6, 1)}, daily, {}, calendar);
    ASSERT_EQ(bars.size(), 12u);
    EXPECT_EQ(seconds(bars), (std::vector<double>{3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8}));
    EXPECT_EQ(bars[2].start, calendar.date(2024, 3, 1));
    EXPECT_EQ(bars[11].start, calendar.date(2024, 12, 1));
}

}  // namespace
}  // namespace kelto
