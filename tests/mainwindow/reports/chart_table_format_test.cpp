/*
 * Checks the text that ChartTableFormat writes for chart table cells. Period labels take their
 * form from the calendar unit and the locale, and hour labels are fixed at two digits followed by
 * ":00" whatever the locale.
 */
#include <gtest/gtest.h>

#include "mainwindow/reports/chart_table_format.h"

namespace kelto {
namespace {

TEST(ChartTableFormat, PeriodLabelsByUnitAndLocale) {
    struct Case {
        const char* locale;
        CalendarUnit unit;
        const char* expected;
    } cases[] = {
        {"en_US", CalendarUnit::month, "March 2025"},
        {"en_US", CalendarUnit::hour, "9:00\u202FAM"},
        {"en_US", CalendarUnit::weekOfYear, "Week of Mar 3"},
        {"en_US", CalendarUnit::day, "Mon, Mar 3"},
        // Every unit but month, hour and week of year takes the day form.
        {"en_US", CalendarUnit::year, "Mon, Mar 3"},
        {"en_US", CalendarUnit::minute, "Mon, Mar 3"},
        {"de_DE", CalendarUnit::month, "M\u00E4rz 2025"},
        {"de_DE", CalendarUnit::hour, "09:00"},
        {"de_DE", CalendarUnit::day, "Mo., 3. M\u00E4rz"},
    };
    // Each case formats the same instant, 9 AM on Monday 3 March 2025 in New York, so only the
    // unit and the locale change the text; the en_US time puts a narrow no-break space before AM.
    for (const auto& c : cases) {
        const Calendar calendar("America/New_York", c.locale);
        const Date start = calendar.date(2025, 3, 3, 9);
        EXPECT_EQ(ChartTableFormat::period(start, c.unit, calendar).toStdString(), c.expected)
            << c.locale << " " << static_cast<int>(c.unit);
    }
}

TEST(ChartTableFormat, HourIsTwoDigitsWhateverTheLocale) {
    // The hour is zero-padded to two digits with no locale applied, so 0 reads "00:00" and 23
    // reads "23:00".
    EXPECT_EQ(ChartTableFormat::hour(0), "00:00");
    EXPECT_EQ(ChartTableFormat::hour(9), "09:00");
    EXPECT_EQ(ChartTableFormat::hour(23), "23:00");
}

}  // namespace
}  // namespace kelto
