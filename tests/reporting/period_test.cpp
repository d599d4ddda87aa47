/*
 * Parameterized tests of PeriodSelection in two zone and locale settings: month and week stepping,
 * intervals across clock changes, contains at both ends, day ranges and localized titles. Setting
 * holds each setting's expected values. PrintTo labels a parameter in failure output, and the
 * instantiation names each suite by its locale. The plain tests cover exact equality, enum parsing
 * and the trend bucket unit for each period.
 */
#include <gtest/gtest.h>

#include "reporting/period.h"

namespace kelto {
namespace {

struct Setting {
    const char* zone;
    const char* locale;
    // 1 means weeks start on Sunday, 2 on Monday, as the two settings use.
    int firstWeekday;
    int weekStartDay;             // a first weekday of March 2024
    int springForward, fallBack;  // 2024: March and October/November
    int fallBackMonth;
    const char* dayTitle;              // Sat 12 Dec 2026
    const char* monthTitle;            // December 2026
    const char* weekTitleAcrossYears;  // the week holding 1 January 2026
};

// Prints the zone and locale, so failure messages name the setting rather than raw bytes.
void PrintTo(const Setting& s, std::ostream* os) {
    *os << s.zone << " " << s.locale;
}

class PeriodSelectionTest : public ::testing::TestWithParam<Setting> {
protected:
    Calendar cal{GetParam().zone, GetParam().locale};
};

// Each case steps from the 31st of the first month. One step lands on February's last day (29 or
// 28), minus one lands on December 31 of the year before, and twelve land on the same day a year
// later.
TEST_P(PeriodSelectionTest, MonthSteppingClampsTheDayAndNeverWraps) {
    struct Case {
        int year;
        int steps;
        int month, day;
    } cases[] = {
        {2024, 1, 2, 29},  // leap year
        {2023, 1, 2, 28},
        {2024, -1, 12, 31},
        {2024, 12, 1, 31},
    };
    for (const auto& c : cases) {
        PeriodSelection jan31{Period::month, cal.date(c.year, 1, 31, 10, 15)};
        auto stepped = jan31.stepped(c.steps, cal);
        auto parts = cal.components(stepped.anchor);
        EXPECT_EQ(stepped.period, Period::month);
        EXPECT_EQ(parts.month, c.month) << c.year << " " << c.steps;
        EXPECT_EQ(parts.day, c.day) << c.year << " " << c.steps;
        EXPECT_EQ(parts.hour, 10);
        // Year change: steps / 12 is 0 for one step and 1 for twelve; the single negative case is
        // one month back, so one year earlier.
        EXPECT_EQ(parts.year, c.year + (c.steps < 0 ? -1 : c.steps / 12));
    }
    // Back from the end of February lands on its day in January, not on the 31st.
    PeriodSelection jan31{Period::month, cal.date(2024, 1, 31, 10)};
    // Each step clamps the day it lands on, so going back from February's 29th gives January 29,
    // not the 31st it started from.
    EXPECT_EQ(cal.components(jan31.stepped(1, cal).stepped(-1, cal).anchor).day, 29);
    EXPECT_EQ(jan31.stepped(0, cal), jan31);
}

TEST_P(PeriodSelectionTest, WeekStartsOnTheCalendarsFirstWeekday) {
    ASSERT_EQ(cal.firstWeekday(), GetParam().firstWeekday);
    Date weekStart = cal.date(2024, 3, GetParam().weekStartDay);
    PeriodSelection week{Period::week, weekStart};
    EXPECT_EQ(week.interval(cal),
              (DateInterval{weekStart, cal.date(2024, 3, GetParam().weekStartDay + 7)}));
    // One second before the week start belongs to the previous week, whose interval ends exactly
    // where this week begins.
    EXPECT_EQ(PeriodSelection({Period::week, weekStart - 1.0}).interval(cal).end, weekStart);
    // Stepping a week keeps the weekday and wall time, across the spring change too.
    auto next = week.stepped(1, cal);
    EXPECT_EQ(next.interval(cal).start, cal.date(2024, 3, GetParam().weekStartDay + 7));
    // The anchor keeps midnight wall time after stepping a week.
    EXPECT_EQ(cal.components(next.anchor).hour, 0);
}

TEST_P(PeriodSelectionTest, DaylightSavingDaysHaveOneKey) {
    struct Case {
        int month, day;
        double hours;
    } cases[] = {{3, GetParam().springForward, 23},
                 {GetParam().fallBackMonth, GetParam().fallBack, 25}};
    for (const auto& c : cases) {
        PeriodSelection day{Period::day, cal.date(2024, c.month, c.day, 12)};
        auto span = day.interval(cal);
        // A spring-forward day lasts 23 hours and a fall-back day 25; duration() is in seconds.
        EXPECT_EQ(span.duration(), c.hours * 3600) << c.month;
        auto key = DayKey::format(2024, c.month, c.day);
        // However long the day is, its day range starts and ends at the same key.
        EXPECT_EQ(day.dayRange(cal), (DayRange{key, key}));
    }
}

TEST_P(PeriodSelectionTest, IntervalsContainBothEnds) {
    PeriodSelection day{Period::day, cal.date(2024, 2, 29, 18)};
    auto span = day.interval(cal);
    EXPECT_EQ(span.start, cal.date(2024, 2, 29));
    EXPECT_TRUE(day.contains(span.start, cal));
    // contains includes the interval's end instant, the next midnight, but nothing a millisecond
    // past it.
    EXPECT_TRUE(day.contains(span.end, cal));
    EXPECT_FALSE(day.contains(span.end + 0.001, cal));
    EXPECT_FALSE(day.contains(span.start - 0.001, cal));

    PeriodSelection year{Period::year, cal.date(2024, 7, 1)};
    // Day ranges are inclusive key pairs: the last key is the final day of the year or month,
    // including a leap February.
    EXPECT_EQ(year.dayRange(cal), (DayRange{"2024-01-01", "2024-12-31"}));
    EXPECT_EQ(PeriodSelection({Period::month, cal.date(2024, 2, 3)}).dayRange(cal),
              (DayRange{"2024-02-01", "2024-02-29"}));
}

TEST_P(PeriodSelectionTest, TitlesFollowTheLocale) {
    Date anchor = cal.date(2026, 12, 12, 15);
    EXPECT_EQ(PeriodSelection({Period::day, anchor}).title(cal), GetParam().dayTitle);
    EXPECT_EQ(PeriodSelection({Period::month, anchor}).title(cal), GetParam().monthTitle);
    EXPECT_EQ(PeriodSelection({Period::year, anchor}).title(cal), "2026");
    // This week spans a year change, so the expected titles show the year only at the end.
    EXPECT_EQ(PeriodSelection({Period::week, cal.date(2026, 1, 1, 9)}).title(cal),
              GetParam().weekTitleAcrossYears);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PeriodSelectionTest,
    ::testing::Values(Setting{"America/New_York", "en_US", 1, 3, 10, 3, 11, "Sat, Dec 12, 2026",
                              "December 2026", "Dec 28 \u2013 Jan 3, 2026"},
                      Setting{"Europe/Berlin", "de_DE", 2, 4, 31, 27, 10, "Sa., 12. Dez. 2026",
                              "Dezember 2026", "29. Dez. \u2013 4. Jan. 2026"}),
    [](const auto& info) { return std::string(info.param.locale); });

TEST(PeriodSelection, EqualityComparesExactAnchors) {
    Date t = dateFromSecondsSince1970(1700000000.0);
    // Anchors 1 ms apart compare unequal, and so do equal anchors with different periods.
    EXPECT_NE((PeriodSelection{Period::day, t}), (PeriodSelection{Period::day, t + 0.001}));
    EXPECT_NE((PeriodSelection{Period::day, t}), (PeriodSelection{Period::week, t}));
    EXPECT_EQ(parseEnum<Period>("month"), Period::month);
    // Parsing is case-sensitive: only the lower-case name is accepted.
    EXPECT_EQ(parseEnum<Period>("Month"), std::nullopt);
    EXPECT_EQ(title(Period::week), "Week");
}

// Each period maps to the unit of its trend bars: a day to hours, a week or month to days, a year
// to months.
TEST(Period, TrendBarsAreHoursOfADayDaysOfAWeekOrMonthAndMonthsOfAYear) {
    struct Case {
        Period period;
        std::string_view name;
        CalendarUnit unit;
    } cases[] = {{Period::day, "hour", CalendarUnit::hour},
                 {Period::week, "day", CalendarUnit::day},
                 {Period::month, "day", CalendarUnit::day},
                 {Period::year, "month", CalendarUnit::month}};
    for (const auto& c : cases) {
        EXPECT_EQ(bucketName(c.period), c.name) << toString(c.period);
        EXPECT_EQ(bucketUnit(c.period), c.unit) << toString(c.period);
    }
}

}  // namespace
}  // namespace kelto
