/*
 * Checks pauseEnd, which turns a PauseChoice and the current moment into the moment the pause
 * ends, using a Berlin calendar and a Santiago one. Fixed choices add their length. untilTomorrow
 * lands on the calendar's next start of day. untilResumed gives kDistantFuture.
 */
#include <gtest/gtest.h>

#include "menubar/pause_choice.h"

namespace kelto {
namespace {

const Calendar kBerlin("Europe/Berlin", "en_US");

TEST(PauseChoice, EndsOfEveryChoice) {
    struct Case {
        Date now;
        PauseChoice choice;
        double secondsLater;
    } cases[] = {
        {kBerlin.date(2024, 3, 5, 10, 0), PauseChoice::fifteenMinutes, 900},
        {kBerlin.date(2024, 3, 5, 10, 0), PauseChoice::oneHour, 3600},
        {kBerlin.date(2024, 3, 5, 23, 59), PauseChoice::untilTomorrow, 60},
        {kBerlin.date(2024, 3, 5, 23, 59, 59), PauseChoice::untilTomorrow, 1},
        {kBerlin.date(2024, 3, 5, 0, 0), PauseChoice::untilTomorrow, 86400},
        // The calendar's next midnight: 23 hours on the day clocks go forward, 25 on the day
        // they go back.
        {kBerlin.date(2024, 3, 31, 0, 0), PauseChoice::untilTomorrow, 23 * 3600},
        {kBerlin.date(2024, 10, 27, 0, 0), PauseChoice::untilTomorrow, 25 * 3600},
        {kBerlin.date(2024, 10, 27, 23, 59, 59), PauseChoice::untilTomorrow, 1},
    };
    // The check compares elapsed seconds. For example, 2024-10-27 00:00 expects 25 × 3600 = 90000,
    // and one second before midnight expects 1. A failure prints the choice's title and now as
    // seconds since 1970.
    for (const auto& c : cases) {
        EXPECT_EQ(secondsBetween(c.now, pauseEnd(c.choice, c.now, kBerlin)), c.secondsLater)
            << title(c.choice) << " at " << secondsSince1970(c.now);
    }
    EXPECT_EQ(pauseEnd(PauseChoice::untilResumed, kBerlin.date(2024, 3, 5), kBerlin),
              kDistantFuture);
}

TEST(PauseChoice, TomorrowStartsAfterASkippedMidnight) {
    // Santiago skipped 2022-09-11 00:00: that day begins at 01:00.
    const Calendar santiago("America/Santiago", "en_US");
    const Date evening = santiago.date(2022, 9, 10, 22, 0);
    // The expected end is the first moment that exists on the 11th, which is 01:00.
    EXPECT_EQ(pauseEnd(PauseChoice::untilTomorrow, evening, santiago),
              santiago.date(2022, 9, 11, 1, 0));
}

}  // namespace
}  // namespace kelto
