/*
 * Tests HourlyDistribution::buckets. It splits each StatSegment at local clock hours in the given
 * calendar's zone and sums the seconds per hour and per key from a caller's key function, merging
 * different days that share an hour. The result is sorted by hour, then key, with the absent key
 * first.
 */
#include <gtest/gtest.h>

#include "reporting/hourly_distribution.h"

namespace kelto {
namespace {

std::optional<std::string> byProject(const StatSegment& s) {
    return s.projectID;
}

TEST(HourlyDistribution, SlicesByClockHourAndSortsByHourThenKey) {
    Calendar berlin("Europe/Berlin");
    auto at = [&](int h, int m) { return berlin.date(2024, 5, 1, h, m); };
    // Worked: "p" from 9:40 to 10:20 gives 1200 s in hour 9 and 1200 s in hour 10. "b" adds 600 s
    // on the first day and 300 s on the next, giving 900 s in hour 10. The zero-length segment
    // makes no bucket.
    std::vector<StatSegment> segments{
        {"x", "p", at(9, 40), at(10, 20)},
        {"x", "b", at(10, 30), at(10, 40)},
        {"x", std::nullopt, at(10, 40), at(10, 50)},
        {"x", "b", berlin.date(2024, 5, 2, 10, 0), berlin.date(2024, 5, 2, 10, 5)},
        {"x", "zero", at(11, 0), at(11, 0)},
    };
    auto buckets = HourlyDistribution::buckets(segments, byProject, berlin);
    std::vector<HourBucket> expected{
        {9, "p", 1200}, {10, std::nullopt, 600}, {10, "b", 900}, {10, "p", 1200}};
    EXPECT_EQ(buckets, expected);
    // id() is the hour, a colon and the key, with nothing after the colon when there is no key.
    EXPECT_EQ(buckets[1].id(), "10:");
    EXPECT_EQ(buckets[2].id(), "10:b");
}

TEST(HourlyDistribution, KeysByAppInTheCalendarsZone) {
    Calendar kolkata("Asia/Kolkata");
    const Date start = kolkata.date(2024, 5, 1, 23, 30);
    // In the zone's +05:30, the first segment runs from 23:30 to 00:30, so it is split 1800/1800
    // across hours 23 and 0.
    auto buckets = HourlyDistribution::buckets(
        {{"é", std::nullopt, start, start + 3600.0}, {"z", std::nullopt, start, start + 60.0}},
        [](const StatSegment& s) { return std::optional<std::string>(s.appID); }, kolkata);
    // Code-point order: "z" (U+007A) before "é" (U+00E9).
    std::vector<HourBucket> expected{{0, "é", 1800}, {23, "z", 60}, {23, "é", 1800}};
    // Hour 0 sorts before hour 23 even though its slice is later in time.
    EXPECT_EQ(buckets, expected);
}

}  // namespace
}  // namespace kelto
