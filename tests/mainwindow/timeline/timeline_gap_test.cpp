/*
 * Checks the sentence TimelineGap::explanation gives for an unrecorded stretch, which depends on
 * where its minute samples fall against a WeeklySchedule in a calendar's zone. A table of
 * hand-picked gaps pins the exact wording and length format. A seeded random run compares the
 * verdict with a plain minute-by-minute check around Berlin's 2024 clock changes.
 */
#include <random>

#include <gtest/gtest.h>

#include "mainwindow/timeline/timeline_fixture.h"
#include "mainwindow/timeline/timeline_gap.h"

namespace kelto {
namespace {

using testing::DayClock;

const Calendar berlin("Europe/Berlin");
// 2024-05-14 is a Tuesday; work hours are Tuesday 09:00-17:00 and Friday 22:00 to Saturday 02:00.
const WeeklySchedule workHours({{3, 9 * 60, 17 * 60}, {6, 22 * 60, 2 * 60}});
const DayClock tuesday{berlin, 2024, 5, 14};
const DayClock saturday{berlin, 2024, 5, 18};

// These are the three expected texts, one per verdict: every sample inside the hours or no
// schedule at all, every sample outside, and a mix.
std::string idle(const char* length) {
    return std::string("Nothing recorded for ") + length +
           ": idle, asleep, paused, or an ignored app.";
}
std::string outside(const char* length) {
    return std::string("Outside work hours: nothing recorded for ") + length + ".";
}
std::string partly(const char* length) {
    return std::string("Nothing recorded for ") + length +
           ": partly outside work hours, otherwise idle, asleep, paused or ignored.";
}

TEST(TimelineGapExplanation, JudgesEveryMinuteAgainstTheWorkHours) {
    // In this table, 16:00-17:00 samples up to 16:59 and stays idle, while 16:00-17:00:30 also
    // samples 17:00, after Tuesday's hours, so it reads as partly. A 50-second gap has only its
    // start sample, and a zero-length gap reads as plain idle even at 18:00. From an hour up, the
    // length shows hours and minutes, dropping the 30 seconds.
    struct Case {
        const char* what;
        TimelineGap gap;
        bool withWorkHours;
        std::string expected;
    } cases[] = {
        {"work hours off", {tuesday.at(18), tuesday.at(19)}, false, idle("1h 00m")},
        {"inside", {tuesday.at(10), tuesday.at(11)}, true, idle("1h 00m")},
        {"outside", {tuesday.at(18), tuesday.at(19)}, true, outside("1h 00m")},
        {"across the end", {tuesday.at(16, 30), tuesday.at(17, 30)}, true, partly("1h 00m")},
        {"the last sample is before the end", {tuesday.at(16), tuesday.at(17)}, true,
         idle("1h 00m")},
        {"one sample at the end of work", {tuesday.at(16), tuesday.at(17, 0, 30)}, true,
         partly("1h 00m")},
        {"under a minute: the start decides", {tuesday.at(16, 59, 30), tuesday.at(17, 0, 20)},
         true, idle("50s")},
        {"under a minute outside", {tuesday.at(17), tuesday.at(17, 0, 50)}, true, outside("50s")},
        {"a whole day", {tuesday.at(0), tuesday.at(24)}, true, partly("24h 00m")},
        {"a whole day off", {tuesday.at(24), tuesday.at(48)}, true, outside("24h 00m")},
        {"inside a window past midnight", {saturday.at(0, 30), saturday.at(1, 30)}, true,
         idle("1h 00m")},
        {"leaving a window past midnight", {saturday.at(1, 30), saturday.at(2, 30)}, true,
         partly("1h 00m")},
        {"no length", {tuesday.at(18), tuesday.at(18)}, true, idle("0s")},
    };
    for (const auto& c : cases) {
        // Without work hours, a gap gets the idle text whatever its clock times.
        auto hours = c.withWorkHours ? std::optional(workHours) : std::nullopt;
        EXPECT_EQ(c.gap.explanation(hours, berlin), c.expected) << c.what;
    }
}

// The explanation skips from one schedule boundary to the next; it must agree with testing
// every minute, around daylight-saving changes too.
TEST(TimelineGapExplanation, AgreesWithTestingEveryMinute) {
    // Sundays 01:30-02:30 and 02:45-03:10 straddle both changes of 2024 in Berlin.
    const WeeklySchedule schedule({{1, 90, 150}, {1, 165, 190}, {2, 23 * 60 + 50, 10}});
    const std::string outsideText = "Outside work";
    const std::string partlyText = "partly";
    // The fixed seed gives the same gaps on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (const DayClock& day : {DayClock{berlin, 2024, 3, 31}, DayClock{berlin, 2024, 10, 27},
                                DayClock{berlin, 2024, 4, 1}}) {
        for (int i = 0; i < 12; ++i) {
            // Starts fall between an hour before midnight and five hours after it, and lengths
            // between one second and four hours, so gaps cross the Sunday windows and the clock
            // change.
            const Date start = day.at(0) + std::uniform_real_distribution<>(-3600, 5 * 3600)(random);
            const double length = std::uniform_real_distribution<>(1, 4 * 3600)(random);
            // Sample k sits at start + 60k while that is before the end, so a 90-second gap is
            // judged at 0 s and 60 s.
            bool in = false, out = false;
            for (double k = 0; k * 60 < length; ++k) {
                (schedule.contains(start + k * 60, berlin) ? in : out) = true;
            }
            const std::string text = TimelineGap{start, start + length}.explanation(schedule, berlin);
            const bool saysOutside = text.starts_with(outsideText);
            const bool saysPartly = text.find(partlyText) != std::string::npos;
            EXPECT_EQ(saysOutside, out && !in) << text;
            EXPECT_EQ(saysPartly, out && in) << text;
        }
    }
}

}  // namespace
}  // namespace kelto
