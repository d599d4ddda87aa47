/*
 * Tests ScheduleSummary's text for weekly windows. A window holds a weekday and a start and end in
 * minutes since midnight, so 540 is 09:00 and 1020 is 17:00. As the en_US order and the expected
 * names show, weekday 1 is Sunday and 2 is Monday. Every schedule is described under en_US, whose
 * week starts on Sunday, and under en_GB, whose week starts on Monday. The two texts differ only
 * where days are listed in week order.
 */
#include <gtest/gtest.h>

#include "settings/schedule_summary.h"

namespace kelto {
namespace {

using Window = WeeklySchedule::Window;

// One window per listed weekday, all with the same start and end.
std::vector<Window> days(std::initializer_list<int> weekdays, int start, int end) {
    std::vector<Window> result;
    for (int weekday : weekdays) result.push_back(Window{weekday, start, end});
    return result;
}

// Takes a by value so the caller's vector is left as it was, then appends b.
std::vector<Window> join(std::vector<Window> a, const std::vector<Window>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ScheduleSummary, WeekdayOrderFollowsTheLocale) {
    // en_US starts the week on Sunday (1), while en_GB starts on Monday (2) and moves Sunday to
    // the end.
    EXPECT_EQ(ScheduleSummary::orderedWeekdays(Calendar("UTC", "en_US")),
              (std::array<int, 7>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ScheduleSummary::orderedWeekdays(Calendar("UTC", "en_GB")),
              (std::array<int, 7>{2, 3, 4, 5, 6, 7, 1}));
}

TEST(ScheduleSummary, DescribesSchedules) {
    const auto weekdays = days({2, 3, 4, 5, 6}, 540, 1020);
    struct Case {
        const char* name;
        std::vector<Window> windows;
        const char* us;
        const char* gb;
    };
    // Days with the same times form one group, joined to other groups by semicolons. A run of
    // adjacent days becomes an en-dash range, and other days form a list in the locale's week
    // order. A day's ranges are sorted by start. An end of 0 or 1440 is midnight, an end before
    // the start crosses midnight, and equal ends mean all day. Out of range, -30 reads as 1410
    // (23:30) and 5000 as 5000 - 3×1440 = 680 (11:20).
    const std::vector<Case> cases{
        {"empty", {}, "No times", "No times"},
        {"weekdays", weekdays, "Mon\u2013Fri 09:00\u201317:00", "Mon\u2013Fri 09:00\u201317:00"},
        {"every day", days({1, 2, 3, 4, 5, 6, 7}, 540, 1020), "Every day 09:00\u201317:00",
         "Every day 09:00\u201317:00"},
        {"two days", days({2, 3}, 540, 1020), "Mon, Tue 09:00\u201317:00",
         "Mon, Tue 09:00\u201317:00"},
        {"split day, later first", {{2, 780, 1020}, {2, 540, 720}},
         "Mon 09:00\u201312:00, 13:00\u201317:00", "Mon 09:00\u201312:00, 13:00\u201317:00"},
        {"weekdays and Saturday", join(weekdays, days({7}, 600, 840)),
         "Mon\u2013Fri 09:00\u201317:00; Sat 10:00\u201314:00",
         "Mon\u2013Fri 09:00\u201317:00; Sat 10:00\u201314:00"},
        {"not adjacent", days({6, 2, 4}, 540, 1020), "Mon, Wed, Fri 09:00\u201317:00",
         "Mon, Wed, Fri 09:00\u201317:00"},
        {"weekend", days({7, 1}, 600, 840), "Sun, Sat 10:00\u201314:00",
         "Sat, Sun 10:00\u201314:00"},
        {"Saturday to Monday", days({7, 1, 2}, 600, 840), "Sun, Mon, Sat 10:00\u201314:00",
         "Mon, Sat, Sun 10:00\u201314:00"},
        {"to midnight", {{2, 1080, 0}}, "Mon 18:00\u201300:00", "Mon 18:00\u201300:00"},
        {"overnight", {{2, 1320, 120}}, "Mon 22:00\u201302:00", "Mon 22:00\u201302:00"},
        {"all day", {{2, 540, 540}}, "Mon all day", "Mon all day"},
        {"end stored as 1440", {{2, 1080, 1440}}, "Mon 18:00\u201300:00",
         "Mon 18:00\u201300:00"},
        {"groups keep their first day's place", {{2, 540, 1020}, {3, 600, 660}, {4, 540, 1020}},
         "Mon, Wed 09:00\u201317:00; Tue 10:00\u201311:00",
         "Mon, Wed 09:00\u201317:00; Tue 10:00\u201311:00"},
        // Stored data is not checked: minutes out of a day are read modulo a day and
        // weekdays that are none are left out.
        {"minutes out of range", {{2, -30, 5000}}, "Mon 23:30\u201311:20",
         "Mon 23:30\u201311:20"},
        {"weekday 0 and 8", {{0, 540, 600}, {8, 540, 600}, {3, 540, 600}},
         "Tue 09:00\u201310:00", "Tue 09:00\u201310:00"},
        {"only weekdays that are none", {{0, 540, 600}}, "No times", "No times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScheduleSummary::describe(c.windows, Calendar("UTC", "en_US")).toStdString(),
                  c.us);
        EXPECT_EQ(ScheduleSummary::describe(c.windows, Calendar("UTC", "en_GB")).toStdString(),
                  c.gb);
    }
}

TEST(ScheduleSummary, NamesWeekdaysInTheCalendarsLocale) {
    // de_DE gives German names: describe uses the short form, and a weekday that is none gets an
    // empty name.
    const Calendar german("UTC", "de_DE");
    EXPECT_EQ(ScheduleSummary::weekdayName(2, ScheduleSummary::WeekdayWidth::wide, german),
              QStringLiteral("Montag"));
    EXPECT_EQ(ScheduleSummary::describe(days({2, 3, 4}, 540, 1020), german).toStdString(),
              "Mo.\u2013Mi. 09:00\u201317:00");
    EXPECT_TRUE(ScheduleSummary::weekdayName(8, ScheduleSummary::WeekdayWidth::wide, german)
                    .isEmpty());
}

}  // namespace
}  // namespace kelto
