/*
 * Checks how NextEventModel words the time until an event's start in a Berlin calendar with the
 * en_US locale, and which span of time it asks the calendar for. Each case builds a half-hour
 * event with startingAt and compares the text of timing with the expected string.
 */
#include <gtest/gtest.h>

#include "menubar/next_event_model.h"

namespace kelto {
namespace {

const Calendar kBerlin("Europe/Berlin", "en_US");

// Every event lasts 1800 seconds and has fixed id, calendar and title strings, so only the start
// can change what timing returns.
CalendarEvent startingAt(Date start) {
    return CalendarEvent{"e", "c", "Standup", start, start + 1800};
}

TEST(NextEventTiming, CountsMinutesThenNamesTheTime) {
    const Date now = kBerlin.date(2024, 3, 5, 10, 0);
    struct Case {
        double secondsAhead;
        const char* text;
    } cases[] = {
        {-20 * 60, "now"},
        {0, "now"},
        {30, "in 1 min"},
        {59 * 60, "in 59 min"},
        // Never "in 60 min".
        {59 * 60 + 10, "10:59\u202FAM"},
        {13 * 3600, "11:00\u202FPM"},
        {23 * 3600, "Wed 9:00\u202FAM"},
    };
    // Trace of the cases: 30 seconds ahead reads "in 1 min", so part minutes count up. 59 minutes
    // 10 seconds would then make 60, so it shows the clock time 10:59 instead. A start 23 hours
    // later falls on Wednesday and gains the weekday.
    for (const auto& c : cases) {
        EXPECT_EQ(NextEventModel::timing(startingAt(now + c.secondsAhead), now, kBerlin).toStdString(),
                  c.text)
            << c.secondsAhead;
    }
}

TEST(NextEventTiming, TodayEndsAtTheNextMidnightOnDaylightSavingDays) {
    // 2024-10-27 has 25 hours in Berlin: an event at 23:30 is still today, although it lies
    // more than 24 hours after midnight.
    const Date now = kBerlin.date(2024, 10, 27, 8, 0);
    EXPECT_EQ(NextEventModel::timing(startingAt(kBerlin.date(2024, 10, 27, 23, 30)), now, kBerlin)
                  .toStdString(),
              "11:30\u202FPM");
    // 2024-03-31 has 23 hours: 00:30 the next day is no longer today.
    const Date spring = kBerlin.date(2024, 3, 31, 8, 0);
    EXPECT_EQ(NextEventModel::timing(startingAt(kBerlin.date(2024, 4, 1, 0, 30)), spring, kBerlin)
                  .toStdString(),
              "Mon 12:30\u202FAM");
}

TEST(NextEventTiming, FetchesFromAnHourAgoToADayAhead) {
    const Date now = kBerlin.date(2024, 3, 5, 10, 0);
    // The window runs from 3600 seconds before now to 86400 seconds after it, fixed lengths rather
    // than calendar days.
    EXPECT_EQ(NextEventModel::fetchInterval(now), (DateInterval{now - 3600.0, now + 86400.0}));
}

}  // namespace
}  // namespace kelto
