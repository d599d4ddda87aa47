/*
 * Checks Calendar::starts, which lists the day starts of an interval, and Calendar::dateInterval,
 * which gives the week, month, year or clock hour around a moment. Cases cover Berlin's spring and
 * autumn changes, Santiago where a midnight is skipped, and Kolkata with its half-hour offset, so
 * that each unit is measured on the local clock rather than as a fixed number of seconds.
 */
#include <gtest/gtest.h>

#include "core/calendar.h"

namespace kelto {
namespace {

TEST(CalendarStarts, DaysOfAnIntervalIncludeTheFirstDayAndStopBeforeTheEnd) {
    Calendar berlin("Europe/Berlin");
    const Date day1 = berlin.date(2024, 5, 1);
    const Date day2 = berlin.date(2024, 5, 2);
    const Date day3 = berlin.date(2024, 5, 3);
    // The end is exclusive: 1 May to 3 May gives the starts of 1 and 2 May only.
    EXPECT_EQ(berlin.starts(CalendarUnit::day, {day1, day3}), (std::vector<Date>{day1, day2}));
    const Date noon = berlin.date(2024, 5, 1, 12);
    // An empty interval at noon still yields the start of its day, while an empty one at midnight
    // yields nothing.
    EXPECT_EQ(berlin.starts(CalendarUnit::day, {noon, noon}), std::vector<Date>{day1});
    EXPECT_TRUE(berlin.starts(CalendarUnit::day, {day1, day1}).empty());
}

TEST(CalendarStarts, DayStartsAreLocalMidnightsAcrossClockChanges) {
    struct Case {
        const char* zone;
        int month, firstDay;
        std::vector<double> hoursBetween;
        std::vector<int> startHours;
    } cases[] = {
        {"Europe/Berlin", 3, 30, {24, 23, 24}, {0, 0, 0, 0}},
        {"Europe/Berlin", 10, 26, {24, 25, 24}, {0, 0, 0, 0}},
        // Midnight of 11 September is skipped: that day begins at 01:00, the next at midnight.
        {"America/Santiago", 9, 10, {24, 23, 24}, {0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        Calendar cal(c.zone);
        // Santiago's skipped midnight is in 2022; the Berlin changes are taken in 2024.
        const int year = c.month == 9 ? 2022 : 2024;
        // Noon to noon three days later gives four starts, the first being the midnight before the
        // interval's start.
        auto days = cal.starts(CalendarUnit::day, {cal.date(year, c.month, c.firstDay, 12),
                                                   cal.date(year, c.month, c.firstDay + 3, 12)});
        ASSERT_EQ(days.size(), 4u) << c.zone;
        for (std::size_t i = 0; i < days.size(); ++i) {
            // Days past the month's end roll over, so 30 March plus 3 is 2 April.
            EXPECT_EQ(days[i], cal.date(year, c.month, c.firstDay + static_cast<int>(i))) << c.zone;
            EXPECT_EQ(cal.components(days[i]).hour, c.startHours[i]) << c.zone << " day " << i;
            if (i > 0) {
                // Berlin's change days last 23 and 25 hours; in Santiago 10 September runs 24 real
                // hours to 01:00 on the 11th, and the 11th lasts 23.
                EXPECT_EQ(secondsBetween(days[i - 1], days[i]), c.hoursBetween[i - 1] * 3600);
            }
        }
    }
}

TEST(CalendarInterval, WeeksBeginOnTheLocalesFirstWeekday) {
    struct Case {
        const char* locale;
        int day;         // of May 2024; 15 is a Wednesday, 19 a Sunday
        int weekStarts;  // day of the month
    } cases[] = {
        {"en_US", 15, 12}, {"de_DE", 15, 13}, {"en_US", 19, 19},
        {"de_DE", 19, 13}, {"de_DE", 1, 29},  // in April
    };
    for (const auto& c : cases) {
        Calendar cal("Europe/Berlin", c.locale);
        // The week around 15:00 of the given day; 1 May 2024 was a Wednesday, so in de_DE its week
        // begins on Monday 29 April.
        auto week = cal.dateInterval(CalendarUnit::weekOfYear, cal.date(2024, 5, c.day, 15));
        ASSERT_TRUE(week);
        EXPECT_EQ(cal.components(week->start).day, c.weekStarts) << c.locale << " " << c.day;
        EXPECT_EQ(cal.components(week->start).hour, 0);
        // The end is the start plus seven calendar days, so the interval stops where the next week
        // begins.
        EXPECT_EQ(week->end, cal.adding(CalendarUnit::day, 7, week->start));
    }
}

TEST(CalendarInterval, MonthsAndYears) {
    Calendar berlin("Europe/Berlin");
    // A minute before the end of 29 February gives February's interval, from 1 February to 1
    // March, the end being exclusive.
    auto month = berlin.dateInterval(CalendarUnit::month, berlin.date(2024, 2, 29, 23, 59));
    ASSERT_TRUE(month);
    EXPECT_EQ(*month, (DateInterval{berlin.date(2024, 2, 1), berlin.date(2024, 3, 1)}));
    auto year = berlin.dateInterval(CalendarUnit::year, berlin.date(2024, 7, 1));
    ASSERT_TRUE(year);
    EXPECT_EQ(*year, (DateInterval{berlin.date(2024, 1, 1), berlin.date(2025, 1, 1)}));
}

TEST(CalendarInterval, ClockHoursOfRepeatedAndHalfHourZones) {
    Calendar berlin("Europe/Berlin");
    // 27 October 2024: 03:00 CEST falls back to 02:00 CET; 00:00 UTC is 02:00 CEST.
    const Date firstTwo = dateFromSecondsSince1970(1729987200);
    // Offsets 0 and 1800 fall in the first 02:00 hour (CEST), 3600 and 5400 in the repeated one
    // (CET); each gets its own real hour, although both read 02 on the clock.
    for (double offset : {0.0, 1800.0, 3600.0, 5400.0}) {
        auto hour = berlin.dateInterval(CalendarUnit::hour, firstTwo + offset);
        ASSERT_TRUE(hour);
        const double start = offset < 3600 ? 0 : 3600;
        EXPECT_EQ(*hour, (DateInterval{firstTwo + start, firstTwo + start + 3600})) << offset;
        EXPECT_EQ(berlin.components(firstTwo + offset).hour, 2);
    }
    Calendar kolkata("Asia/Kolkata");
    const Date at = kolkata.date(2024, 5, 1, 10, 45, 30);
    // Kolkata's clock hours begin at half past whole UTC hours, and the interval follows the local
    // hour from 10:00 to 11:00.
    auto hour = kolkata.dateInterval(CalendarUnit::hour, at);
    ASSERT_TRUE(hour);
    EXPECT_EQ(hour->start, kolkata.date(2024, 5, 1, 10));
    EXPECT_EQ(hour->end, kolkata.date(2024, 5, 1, 11));
    // A moment 1e300 seconds on is so far out of range that no interval comes back.
    EXPECT_FALSE(kolkata.dateInterval(CalendarUnit::hour, dateFromSecondsSince1970(1e300)));
}

}  // namespace
}  // namespace kelto
