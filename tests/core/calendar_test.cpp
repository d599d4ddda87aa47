/*
 * Checks the Calendar wrapper over time zones and locales: turning a moment into local components,
 * building dates from components, finding day starts, calendar arithmetic, the locale's first
 * weekday and copying. Zones and dates are chosen around clock changes, where a local midnight or
 * hour is skipped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/calendar.h"

namespace kelto {
namespace {

TEST(Calendar, ComponentsAndWeekdayFromSunday) {
    Calendar berlin("Europe/Berlin");
    auto c = berlin.components(dateFromSecondsSince1970(1700000000.0));  // Tue 2023-11-14 23:13:20
    // Weekday 3 is Tuesday, counting Sunday as 1; in November Berlin is one hour ahead of GMT.
    EXPECT_EQ(c, (DateComponents{2023, 11, 14, 23, 13, 20, 3}));
    EXPECT_EQ(berlin.secondsFromGMT(dateFromSecondsSince1970(1700000000.0)), 3600);
}

TEST(Calendar, StartOfDayHonoursSkippedMidnight) {
    struct Case {
        const char* zone;
        int y, m, d;
        int expectedHour;
    } cases[] = {
        {"America/Santiago", 2022, 9, 11, 1},
        {"America/Sao_Paulo", 2018, 11, 4, 1},
        {"Europe/Berlin", 2024, 3, 31, 0},
    };
    // In Santiago and São Paulo clocks jumped from 00:00 to 01:00 on those days, so the day starts
    // at 01:00; Berlin's March change happens at 02:00 and leaves midnight in place.
    for (const auto& c : cases) {
        Calendar cal(c.zone);
        Date noon = cal.date(c.y, c.m, c.d, 12);
        auto start = cal.components(cal.startOfDay(noon));
        EXPECT_EQ(start.day, c.d) << c.zone;
        EXPECT_EQ(start.hour, c.expectedHour) << c.zone;
        EXPECT_EQ(start.minute, 0) << c.zone;
    }
}

TEST(Calendar, AddingDaysKeepsWallTimeAndMonthsClampTheDay) {
    Calendar ny("America/New_York");
    Date before = ny.date(2024, 3, 9, 12);  // the day before spring forward
    Date after = ny.adding(CalendarUnit::day, 1, before);
    // New York sprang forward on 10 March 2024, so one calendar day later is only 23 real hours
    // on, yet still 12:00 on the clock.
    EXPECT_EQ(secondsBetween(before, after), 23 * 3600);
    EXPECT_EQ(ny.components(after).hour, 12);

    auto feb = ny.components(ny.adding(CalendarUnit::month, 1, ny.date(2024, 1, 31, 10)));
    EXPECT_EQ(feb.month, 2);
    // 31 January plus one month clamps to the last day of February, the 29th in the leap year
    // 2024.
    EXPECT_EQ(feb.day, 29);
}

// Months out of range roll over; the extreme ones must not overflow on the way to ICU.
TEST(Calendar, MonthsOutOfRangeRollOverWithoutOverflow) {
    Calendar utc("UTC");
    EXPECT_EQ(utc.date(2024, 13, 1), utc.date(2025, 1, 1));
    EXPECT_EQ(utc.date(2024, 0, 1), utc.date(2023, 12, 1));
    // Even the most negative and most positive month counts must give a finite date.
    for (int month : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        EXPECT_TRUE(std::isfinite(secondsSince1970(utc.date(2024, month, 1)))) << month;
    }
}

TEST(Calendar, FirstWeekdayFollowsLocale) {
    // 1 is Sunday and 2 is Monday; an unknown zone name throws.
    EXPECT_EQ(Calendar("America/New_York", "en_US").firstWeekday(), 1);
    EXPECT_EQ(Calendar("Europe/Berlin", "de_DE").firstWeekday(), 2);
    EXPECT_THROW(Calendar("Not/AZone"), std::invalid_argument);
}

TEST(Calendar, CopiesAreIndependentAndFixedOffsetWorks) {
    Calendar a("Asia/Kolkata");
    Calendar b = a;
    a = Calendar("UTC");
    // The copy keeps Kolkata's +5:30 (19800 s) after the original is reassigned; a fixed offset
    // may be negative and fractional in hours, −34200 s being −9:30.
    EXPECT_EQ(b.secondsFromGMT(dateFromSecondsSince1970(0)), 19800);
    EXPECT_EQ(Calendar::fixedOffset(-34200).secondsFromGMT(dateFromSecondsSince1970(0)), -34200);
}

}  // namespace
}  // namespace kelto
