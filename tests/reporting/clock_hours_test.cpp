#include <gtest/gtest.h>

#include <iomanip>
#include <random>

#include "reporting/clock_hours.h"

namespace kelto {
namespace {

// The hours come from the zone's offset rather than from a calendar per hour: they must be the
// calendar's own hours, in zones with half- and three-quarter-hour offsets, half-hour daylight
// saving and historic offsets in seconds too.
TEST(ClockHours, AreTheCalendarsHours) {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> when(-2.5e9, 4.1e9);  // 1890 ... 2100
    for (const char* zone : {"Europe/Berlin", "Asia/Kathmandu", "America/St_Johns",
                             "Australia/Lord_Howe", "Europe/Amsterdam", "Pacific/Chatham"}) {
        const Calendar calendar(zone);
        ClockHours hours(calendar);
        for (int i = 0; i < 3000; ++i) {
            const Date start = dateFromSecondsSince1970(when(random));
            const auto expected = calendar.dateInterval(CalendarUnit::hour, start);
            ASSERT_TRUE(expected);
            int slices = 0;
            hours.slice(start, start + 1.0, [&](int hour, double seconds) {
                if (slices++ > 0) return;
                EXPECT_EQ(hour, calendar.components(start).hour) << zone << " " << i;
                EXPECT_EQ(seconds, std::min(1.0, secondsBetween(start, expected->end)))
                    << zone << " " << i;
            });
            // Across the end of the hour: the rest of the second falls in the next hour.
            const Date beforeEnd = expected->end - 0.25;
            std::vector<std::pair<int, double>> cut;
            hours.slice(beforeEnd, beforeEnd + 1.0,
                        [&](int hour, double seconds) { cut.emplace_back(hour, seconds); });
            ASSERT_EQ(cut.size(), 2u) << zone << " " << i;
            EXPECT_EQ(cut[0], std::pair(calendar.components(beforeEnd).hour, 0.25))
                << zone << " " << std::setprecision(15) << secondsSince1970(beforeEnd);
            EXPECT_EQ(cut[1].first, calendar.components(expected->end).hour);
        }
    }
}

}  // namespace
}  // namespace kelto
