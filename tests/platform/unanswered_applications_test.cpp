#include "platform/linux/unanswered_applications.h"

#include <gtest/gtest.h>

namespace kelto::platform {
namespace {

using namespace std::chrono_literals;
using Clock = UnansweredApplications::Clock;

const Clock::time_point t0{};

// How long the application stays left alone after a read that ran out of time at `at`.
Clock::duration pauseAfterMiss(UnansweredApplications& apps, const std::string& app,
                               Clock::time_point at) {
    apps.noteUnanswered(app, at);
    Clock::duration length = 0s;
    while (apps.isResting(app, at + length) && length < 1h) length += 100ms;
    return length;
}

// Reads that run out of time one after the other, each as soon as the pause before it is over;
// when the last pause ends.
Clock::time_point missInARow(UnansweredApplications& apps, const std::string& app, int times,
                             Clock::time_point from) {
    for (int i = 0; i < times; ++i) from += pauseAfterMiss(apps, app, from);
    return from;
}

TEST(UnansweredApplications, PausesStartShortGrowWithMissesInARowAndStopAtTheirCap) {
    UnansweredApplications apps;
    Clock::time_point now = t0;
    for (auto expected : {1s, 2s, 4s, 8s, 15s, 15s, 15s}) {
        const auto pause = pauseAfterMiss(apps, ":1.7", now);
        EXPECT_EQ(pause, Clock::duration(expected));
        // The next read is tried as soon as the pause is over, and runs out again.
        now += pause;
    }
}

TEST(UnansweredApplications, AnAnswerInTimeEndsThePauseAndTheGrowth) {
    UnansweredApplications apps;
    const auto end = missInARow(apps, ":1.7", 6, t0);
    EXPECT_TRUE(apps.isResting(":1.7", end - 1s));
    apps.noteAnswered(":1.7");
    EXPECT_FALSE(apps.isResting(":1.7", end - 1s));
    EXPECT_EQ(pauseAfterMiss(apps, ":1.7", end), Clock::duration(1s));
}

TEST(UnansweredApplications, EachApplicationHasItsOwnPause) {
    UnansweredApplications apps;
    const auto end = missInARow(apps, ":1.7", 4, t0);
    EXPECT_TRUE(apps.isResting(":1.7", end - 1s));
    EXPECT_FALSE(apps.isResting(":1.9", end - 1s));
    EXPECT_EQ(pauseAfterMiss(apps, ":1.9", end - 1s), Clock::duration(1s));
    EXPECT_EQ(pauseAfterMiss(apps, ":1.7", end), Clock::duration(15s));
    // Quiet for long after its last pause, an application starts afresh.
    EXPECT_EQ(pauseAfterMiss(apps, ":1.7", end + 200s), Clock::duration(1s));
}

}  // namespace
}  // namespace kelto::platform
