/*
 * Tests how WeeklySchedule decides whether an instant lies in any of its weekly windows and finds
 * the next boundary or next start, always judging days and clock times in the Calendar passed to
 * each call. A window is a weekday with a start minute and an end minute. The cases cover
 * half-open windows, windows that cross midnight, a start equal to the end meaning a whole day,
 * windows that are dropped or never occur, daylight-saving gaps and repeats, and a day skipped by
 * its time zone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/weekly_schedule.h"

namespace kelto {
namespace {

using W = WeeklySchedule::Window;
// Weekdays run from 1 for Sunday to 7 for Saturday; weekdays 0 and 8 are dropped.
constexpr std::int64_t kSun = 1, kMon = 2, kTue = 3, kWed = 4, kFri = 6, kSat = 7;

// The minute defaults to 0, so utc(2024, 1, 8, 12) is 12:00 UTC.
Date utc(int y, int mo, int d, int h, int mi = 0) {
    return Calendar("UTC").date(y, mo, d, h, mi);
}

TEST(WeeklySchedule, EmptyScheduleNeverContainsAndHasNoBoundary) {
    Calendar cal("Europe/Berlin");
    WeeklySchedule empty;
    Date now = cal.date(2024, 1, 8, 12);
    EXPECT_FALSE(empty.contains(now, cal));
    EXPECT_EQ(empty.nextBoundary(now, cal), std::nullopt);
    EXPECT_EQ(empty.nextStart(now, cal), std::nullopt);
}

TEST(WeeklySchedule, DayWindowHalfOpenAndNextStart) {
    Calendar cal("Europe/Berlin");
    WeeklySchedule s({W{kMon, 540, 1020}});  // Monday 09:00-17:00; 2024-01-08 is a Monday
    struct Case {
        int d, h, mi, sec;
        bool inside;
    } cases[] = {{8, 9, 0, 0, true},    {8, 16, 59, 59, true}, {8, 17, 0, 0, false},
                 {8, 8, 59, 59, false}, {9, 10, 0, 0, false},  {15, 10, 0, 0, true}};
    // The start is inside and the end is not: 09:00:00 and 16:59:59 are inside, but 17:00:00 is
    // outside. The 9th is a Tuesday and the 15th is the following Monday.
    for (auto c : cases) {
        EXPECT_EQ(s.contains(cal.date(2024, 1, c.d, c.h, c.mi, c.sec), cal), c.inside)
            << c.d << " " << c.h << ":" << c.mi;
    }
    EXPECT_EQ(s.nextStart(cal.date(2024, 1, 8, 17), cal), cal.date(2024, 1, 15, 9));
    // The window is already open at 10:00, so there is no start to wait for.
    EXPECT_EQ(s.nextStart(cal.date(2024, 1, 8, 10), cal), std::nullopt);
    EXPECT_EQ(s.nextBoundary(cal.date(2024, 1, 8, 10), cal), cal.date(2024, 1, 8, 17));
    // A NaN instant is never inside, and an infinite instant has no boundary.
    EXPECT_FALSE(s.contains(dateFromSecondsSince1970(std::nan("")), cal));
    EXPECT_EQ(s.nextBoundary(dateFromSecondsSince1970(INFINITY), cal), std::nullopt);
}

TEST(WeeklySchedule, WindowsAcrossMidnight) {
    Calendar cal("Europe/Berlin");
    // 1320 minutes is 22:00 and 120 is 02:00. Because the end is below the start, the window runs
    // from Friday 22:00 into Saturday 02:00.
    WeeklySchedule friday({W{kFri, 1320, 120}});  // 2024-01-12 is a Friday
    EXPECT_TRUE(friday.contains(cal.date(2024, 1, 13, 1, 30), cal));
    EXPECT_FALSE(friday.contains(cal.date(2024, 1, 13, 2), cal));
    EXPECT_EQ(friday.nextBoundary(cal.date(2024, 1, 12, 23), cal), cal.date(2024, 1, 13, 2));

    // Touching windows make one stretch: no boundary at midnight.
    WeeklySchedule joined({W{kMon, 1320, 0}, W{kTue, 0, 360}});
    // Monday 22:00 up to end minute 0 (midnight) meets Tuesday 00:00-06:00, so from Monday 23:00
    // the next boundary is Tuesday 06:00.
    EXPECT_EQ(joined.nextBoundary(cal.date(2024, 1, 8, 23), cal), cal.date(2024, 1, 9, 6));
}

TEST(WeeklySchedule, StartEqualToEndIsAWholeDay) {
    Calendar cal("America/New_York");
    WeeklySchedule wednesday({W{kWed, 0, 0}});  // 2024-01-10 is a Wednesday
    // A window whose start equals its end lasts 1440 minutes, which is 24 hours.
    EXPECT_EQ(W(kWed, 600, 600).length(), 1440);
    EXPECT_TRUE(wednesday.contains(cal.date(2024, 1, 10, 0), cal));
    EXPECT_TRUE(wednesday.contains(cal.date(2024, 1, 10, 23, 59, 59), cal));
    EXPECT_FALSE(wednesday.contains(cal.date(2024, 1, 11, 0), cal));

    std::vector<W> week;
    for (std::int64_t d = 1; d <= 7; ++d) week.push_back(W{d, 0, 0});
    WeeklySchedule always(week);
    // Day 1 is March 10, New York's spring-forward Sunday, and day 7 is March 16.
    for (int day = 1; day <= 7; ++day) {
        EXPECT_TRUE(always.contains(cal.date(2024, 3, 9 + day, 2, 30), cal)) << day;
    }
    EXPECT_EQ(always.nextBoundary(cal.date(2024, 3, 10, 1), cal), std::nullopt);
    EXPECT_EQ(always.nextStart(cal.date(2024, 3, 10, 1), cal), std::nullopt);
}

TEST(WeeklySchedule, BadWindowsAreDroppedOrNeverOccur) {
    const auto max = std::numeric_limits<std::int64_t>::max();
    const auto min = std::numeric_limits<std::int64_t>::min();
    // Weekdays 0 and 8 and the start minute 2000 are dropped. Negative and extreme minutes are
    // kept, as is the order of the windows that survive.
    WeeklySchedule s({W{0, 540, 1020}, W{8, 540, 1020}, W{kMon, 2000, 0}, W{kMon, 540, 1020},
                      W{kTue, -30, 60}, W{kWed, min, max}, W{kWed, 0, max}, W{kWed, max, min}});
    EXPECT_EQ(s.windows(), (std::vector<W>{W{kMon, 540, 1020}, W{kTue, -30, 60}, W{kWed, min, max},
                                           W{kWed, 0, max}}));

    // A window marked deleted is left out when the schedule is built.
    ScheduleWindow deleted;
    deleted.weekday = kMon;
    deleted.startMinute = 0;
    deleted.endMinute = 60;
    deleted.deleted = true;
    ScheduleWindow live = deleted;
    live.deleted = false;
    live.weekday = kFri;
    EXPECT_EQ(WeeklySchedule(std::vector<ScheduleWindow>{deleted, live}).windows(),
              (std::vector<W>{W{kFri, 0, 60}}));

    // Negative and unreachable minutes have no clock time, so those windows never occur.
    Calendar cal("UTC");
    WeeklySchedule odd({W{kTue, -30, 60}, W{kWed, min, max}, W{kWed, 0, max}});
    EXPECT_FALSE(odd.contains(utc(2024, 1, 9, 0, 15), cal));
    // Monday 23:45 is 30 minutes before Tuesday, but a start of -30 still does not reach back into
    // Monday.
    EXPECT_FALSE(odd.contains(utc(2024, 1, 8, 23, 45), cal));
    EXPECT_FALSE(odd.contains(utc(2024, 1, 10, 12), cal));
    EXPECT_EQ(odd.nextBoundary(utc(2024, 1, 8, 12), cal), std::nullopt);
}

// The probe instant is checked with contains. The after instant is the starting point for
// nextBoundary, and boundary is the value it should return.
struct DstCase {
    const char* name;
    const char* zone;
    W window;
    Date probe;
    bool inside;
    Date after;
    std::optional<Date> boundary;
};

// In the first case the start 150 is 02:30, which does not exist on 2024-03-10 in New York. The
// window therefore opens at 03:00 EDT, which is 07:00 UTC, and that is the boundary seen from
// 05:00 UTC (00:00 EST).
TEST(WeeklySchedule, DaylightSavingDays) {
    const DstCase cases[] = {
        // New York springs forward at 02:00 on Sunday 2024-03-10 (EST -5 to EDT -4).
        {"start in the gap opens after it", "America/New_York", W{kSun, 150, 240},
         utc(2024, 3, 10, 7), true, utc(2024, 3, 10, 5), utc(2024, 3, 10, 7)},
        {"window inside the gap has no occurrence", "America/New_York", W{kSun, 120, 150},
         utc(2024, 3, 10, 7), false, utc(2024, 3, 10, 5), utc(2024, 3, 17, 6)},
        // New York falls back at 02:00 on Sunday 2024-11-03: 01:00-02:00 runs twice.
        {"repeated time takes the first pass", "America/New_York", W{kSun, 60, 90},
         utc(2024, 11, 3, 5, 15), true, utc(2024, 11, 3, 4), utc(2024, 11, 3, 5)},
        {"second pass is outside", "America/New_York", W{kSun, 60, 90}, utc(2024, 11, 3, 6, 15),
         false, utc(2024, 11, 3, 5, 10), utc(2024, 11, 3, 5, 30)},
        {"long fall-back day", "America/New_York", W{kSun, 0, 180}, utc(2024, 11, 3, 7, 30), true,
         utc(2024, 11, 3, 7), utc(2024, 11, 3, 8)},
        // Berlin springs forward at 02:00 on Sunday 2024-03-31 (CET +1 to CEST +2).
        {"short spring day", "Europe/Berlin", W{kSun, 60, 180}, utc(2024, 3, 31, 0, 30), true,
         utc(2024, 3, 30, 23, 30), utc(2024, 3, 31, 0)},
        {"end after the gap", "Europe/Berlin", W{kSun, 60, 180}, utc(2024, 3, 31, 1), false,
         utc(2024, 3, 31, 0, 30), utc(2024, 3, 31, 1)},
        // Berlin falls back at 03:00 on Sunday 2024-10-27: 02:00-03:00 runs twice.
        {"from the first pass to after both", "Europe/Berlin", W{kSun, 150, 180},
         utc(2024, 10, 27, 1, 45), true, utc(2024, 10, 27, 0), utc(2024, 10, 27, 0, 30)},
    };
    for (const auto& c : cases) {
        Calendar cal(c.zone);
        WeeklySchedule s({c.window});
        EXPECT_EQ(s.contains(c.probe, cal), c.inside) << c.name;
        EXPECT_EQ(s.nextBoundary(c.after, cal), c.boundary) << c.name;
    }
}

TEST(WeeklySchedule, SkippedDayInApia) {
    // Samoa skipped Friday 2011-12-30: Thursday the 29th was followed by Saturday the 31st.
    Calendar apia("Pacific/Apia");
    Date thursdayEvening = apia.date(2011, 12, 29, 18);
    WeeklySchedule weekend({W{kFri, 540, 1020}, W{kSat, 540, 1020}});
    // With Friday skipped, the next start from Thursday evening is the Saturday window.
    EXPECT_EQ(weekend.nextStart(thursdayEvening, apia), apia.date(2011, 12, 31, 9));
    EXPECT_TRUE(weekend.contains(apia.date(2011, 12, 31, 10), apia));

    WeeklySchedule friday({W{kFri, 540, 1020}});
    EXPECT_FALSE(friday.contains(apia.date(2011, 12, 31, 10), apia));
    // The Friday-only window first occurs on the next real Friday.
    EXPECT_EQ(friday.nextStart(thursdayEvening, apia), apia.date(2012, 1, 6, 9));
}

TEST(WeeklySchedule, TheCalendarPassedInDecidesTheDays) {
    WeeklySchedule s({W{kMon, 540, 1020}});
    Date instant = utc(2024, 1, 8, 8, 30);
    // In January Berlin is UTC+1 and New York is UTC-5, so the next New York start is 09:00 EST,
    // which is 14:00 UTC.
    EXPECT_TRUE(s.contains(instant, Calendar("Europe/Berlin")));      // 09:30 there
    EXPECT_FALSE(s.contains(instant, Calendar("America/New_York")));  // 03:30 there
    EXPECT_EQ(s.nextStart(instant, Calendar("America/New_York")), utc(2024, 1, 8, 14));
}

}  // namespace
}  // namespace kelto
