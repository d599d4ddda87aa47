/*
 * Tests ActivityStats, which takes a list of StatSegments and a calendar and derives app switches,
 * the longest stretch, focused, tracked and assigned seconds, the first and last activity, seconds
 * per local clock hour and the busiest hour. Most segments are written as second offsets from one
 * fixed moment through seg(). The cases pin the edge rules: the 120 s joining gap, the 1500 s
 * focus threshold, sorting by start that keeps the input order on ties, and how daylight saving
 * affects hour keys.
 */
#include <gtest/gtest.h>
#include <limits>

#include "reporting/activity_stats.h"

namespace kelto {
namespace {

const Date kT0 = dateFromSecondsSince1970(1714550400);  // 2024-05-01 08:00 UTC

// from and to are seconds after kT0; the project is left empty unless given.
StatSegment seg(const char* app, double from, double to,
                std::optional<std::string> project = std::nullopt) {
    return StatSegment{app, std::move(project), kT0 + from, kT0 + to};
}

TEST(ActivityStats, SegmentsWithoutPositiveLengthTakeNoPart) {
    const Calendar utc("UTC");
    // A zero-length and a negative-length segment are dropped, so the result equals the
    // default-constructed stats.
    ActivityStats stats({seg("a", 0, 0), seg("b", 100, 50)}, utc);
    EXPECT_EQ(stats, ActivityStats());
    EXPECT_EQ(stats.focusScore(), std::nullopt);
    EXPECT_EQ(stats.busiestHour(), std::nullopt);
    // A degenerate row between two segments of one app does not break their stretch.
    ActivityStats joined({seg("a", 0, 100), seg("b", 150, 150), seg("a", 200, 300)}, utc);
    // b has no length and is ignored, so the two pieces of a, 100 s apart, form one 200 s stretch
    // with no switch.
    EXPECT_EQ(joined.switches, 0);
    EXPECT_EQ(joined.longestStretch, 200);
}

TEST(ActivityStats, StretchesSwitchesAndFocus) {
    struct Case {
        const char* name;
        std::vector<StatSegment> segments;
        std::int64_t switches;
        double longest;
        double focused;
        double tracked;
    } cases[] = {
        {"gap of exactly 120 s joins", {seg("a", 0, 100), seg("a", 220, 320)}, 0, 200, 0, 200},
        {"gap just over 120 s splits", {seg("a", 0, 100), seg("a", 220.5, 300)}, 0, 100, 0, 179.5},
        {"A B A", {seg("a", 0, 100), seg("b", 150, 400), seg("a", 500, 600)}, 2, 250, 0, 450},
        {"far apart apps", {seg("a", 0, 100), seg("b", 221, 300)}, 0, 100, 0, 179},
        {"1500 s is focus", {seg("a", 0, 1500)}, 0, 1500, 1500, 1500},
        {"1499 s is not", {seg("a", 0, 1499)}, 0, 1499, 0, 1499},
        {"gaps not counted",
         {seg("a", 0, 1000), seg("a", 1060, 2060), seg("a", 2120, 3120)},
         0,
         3000,
         3000,
         3000},
        {"overlap counts in full", {seg("a", 0, 1000), seg("b", 500, 1500)}, 1, 1000, 0, 2000},
        {"sorted by start", {seg("a", 600, 700), seg("b", 0, 1600)}, 1, 1600, 1600, 1700},
    };
    // Worked cases: "gap just over 120 s splits" gives pieces of 100 and 79.5 s, so the longest is
    // 100 and tracked is 179.5. "far apart apps" shows that a change of app after a 121 s gap is
    // no switch. "overlap counts in full" adds both lengths, 1000 + 1000 = 2000. "sorted by start"
    // puts b (0 to 1600) first, so b followed by a is one switch, and b alone reaches the 1500 s
    // focus threshold.
    for (const auto& c : cases) {
        ActivityStats stats(c.segments, Calendar("UTC"));
        EXPECT_EQ(stats.switches, c.switches) << c.name;
        EXPECT_EQ(stats.longestStretch, c.longest) << c.name;
        EXPECT_EQ(stats.focusedSeconds, c.focused) << c.name;
        EXPECT_EQ(stats.trackedSeconds, c.tracked) << c.name;
    }
}

TEST(ActivityStats, EqualStartsKeepTheirInputOrder) {
    // a, then a and b starting together: a-a-b is one switch, a-b-a two.
    const Calendar utc("UTC");
    // a at 20 and b at 20 tie on start; if the sort kept input order, ab reads a, a, b and ba
    // reads a, b, a.
    ActivityStats ab({seg("a", 0, 10), seg("a", 20, 30), seg("b", 20, 40)}, utc);
    ActivityStats ba({seg("a", 0, 10), seg("b", 20, 40), seg("a", 20, 30)}, utc);
    EXPECT_EQ(ab.switches, 1);
    EXPECT_EQ(ba.switches, 2);
}

TEST(ActivityStats, AssignedFirstAndLastActivity) {
    // Tracked is 100 + 5000 + 100 = 5200. Assigned counts every segment with a project, including
    // "gone", which no project row backs: 5000 + 100 = 5100. Focus score is focused over tracked,
    // 5000 / 5200.
    ActivityStats stats({seg("b", 100, 200), seg("a", 0, 5000, "p"), seg("c", 300, 400, "gone")},
                        Calendar("UTC"));
    EXPECT_EQ(stats.trackedSeconds, 5200);
    EXPECT_EQ(stats.assignedSeconds, 5100);
    EXPECT_EQ(stats.firstActivity, kT0);
    // lastActivity is the latest end of any segment, not the end of the segment that starts last.
    EXPECT_EQ(stats.lastActivity, kT0 + 5000);  // the earliest segment ends last
    EXPECT_LE(stats.focusedSeconds, stats.trackedSeconds);
    EXPECT_NEAR(*stats.focusScore(), 5000.0 / 5200.0, 1e-12);
}

// Hours are keyed by the calendar's local clock hour; one real hour starting at 23:30 gives 1800 s
// to hour 23 and 1800 s to whatever local hour follows, so in Santiago that is hour 1.
TEST(ActivityStats, SecondsByClockHourOfTheCalendarsZone) {
    struct Case {
        const char* zone;
        int y, m, d, h, min;  // local start of a segment of `seconds` real seconds
        double seconds;
        std::map<int, double> hours;
    } cases[] = {
        {"Europe/Berlin", 2024, 5, 1, 23, 30, 3600, {{23, 1800}, {0, 1800}}},
        {"Asia/Kolkata", 2024, 5, 1, 23, 30, 3600, {{23, 1800}, {0, 1800}}},
        // Midnight is skipped: 23:30 plus an hour is 01:30.
        {"America/Santiago", 2022, 9, 10, 23, 30, 3600, {{23, 1800}, {1, 1800}}},
        // Spring forward at 02:00: the skipped hour receives nothing.
        {"Europe/Berlin", 2024, 3, 31, 1, 30, 3600, {{1, 1800}, {3, 1800}}},
        // Fall back at 03:00: both real hours 2 add to one key.
        {"Europe/Berlin", 2024, 10, 27, 2, 0, 7200, {{2, 7200}}},
        {"Europe/Berlin", 2024, 5, 1, 9, 40, 2400, {{9, 1200}, {10, 1200}}},
    };
    for (const auto& c : cases) {
        Calendar cal(c.zone);
        const Date start = cal.date(c.y, c.m, c.d, c.h, c.min);
        ActivityStats stats({StatSegment{"a", {}, start, start + c.seconds}}, cal);
        EXPECT_EQ(stats.secondsByHour, c.hours) << c.zone << " " << c.m << "-" << c.d;
    }
}

TEST(ActivityStats, BusiestHourPrefersTheEarlierOfEquals) {
    Calendar utc("UTC");
    const Date day = utc.date(2024, 5, 1);
    ActivityStats stats({StatSegment{"a", {}, day + 14 * 3600.0, day + 15 * 3600.0},
                         StatSegment{"b", {}, day + 9 * 3600.0, day + 10 * 3600.0},
                         StatSegment{"c", {}, day + 11 * 3600.0, day + 11.5 * 3600.0}},
                        utc);
    // Hours 14 and 9 both have 3600 s and hour 11 has 1800 s; the earlier hour 9 wins even though
    // its segment comes second in the input.
    EXPECT_EQ(stats.busiestHour(), 9);
}

TEST(ActivityStats, NonFiniteMomentsAreDegenerate) {
    ActivityStats stats({seg("a", 0, std::numeric_limits<double>::infinity()), seg("b", 0, 60)},
                        Calendar("UTC"));
    // An infinite end makes the segment count as degenerate, so only b's 60 s are tracked.
    EXPECT_EQ(stats.trackedSeconds, 60);
}

}  // namespace
}  // namespace kelto
