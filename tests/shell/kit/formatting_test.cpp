/*
 * Checks locale-aware formatting through a Calendar built from a zone and a locale name: schedule
 * minutes as short times, edit-field formats derived from skeletons, ICU-backed dates and numbers,
 * and which environment variable picks the numbers locale.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include "core/calendar.h"
#include "shell/kit/formatting.h"
#include "support/scoped_environment.h"

namespace kelto::kit {
namespace {

TEST(FormattingTest, AScheduleTimeIsTheLocalesShortTimeInAnyZone) {
    struct Case {
        const char* zone;
        const char* locale;
        std::int64_t minute;
        const char* expected;
    } cases[] = {
        {"America/New_York", "en_US", 540, "9:00\u202FAM"},
        {"America/New_York", "en_US", 1020, "5:00\u202FPM"},
        {"Europe/Berlin", "de_DE", 540, "09:00"},
        {"Europe/London", "en_GB", 0, "00:00"},
        {"Europe/London", "en_GB", -60, "23:00"},
        {"Europe/London", "en_GB", 1440 + 30, "00:30"},
        // Far from UTC, and on a day its clocks change: the minute stays the one named.
        {"Pacific/Kiritimati", "en_GB", 540, "09:00"},
        {"Europe/Berlin", "de_DE", 150, "02:30"},
    };
    // Minutes outside 0 to 1439 wrap within the day, so -60 reads 23:00 and 1470 reads 00:30. The
    // zone never shifts the named minute.
    for (const Case& c : cases) {
        EXPECT_EQ(format::timeOfDay(c.minute, Calendar(c.zone, c.locale)),
                  QString::fromUtf8(c.expected))
            << c.locale << " " << c.minute;
    }
    // timeRange joins its two texts with an en dash and no spaces.
    EXPECT_EQ(format::timeRange("9:00", "17:00"), QString::fromUtf8("9:00\u201317:00"));
}

TEST(FormattingTest, DateAndTimeFieldsShowWhatTheTextsAroundThemWrite) {
    struct Case {
        const char* locale;
        const char* skeleton;
        const char* format;
    } cases[] = {
        {"en_US", "yMMMd", "MMM' 'd', 'yyyy"},
        {"en_GB", "yMMMd", "d' 'MMM' 'yyyy"},
        {"de_DE", "yMMMd", "d'. 'MMM' 'yyyy"},
        {"ja_JP", "yMMMd", "yyyy'年'M'月'd'日'"},
        {"en_US", "jmm", "h':'mm'\u202F'AP"},
        {"en_GB", "jmm", "HH':'mm"},
        {"en_US", "EEEdMMMy", "ddd', 'MMM' 'd', 'yyyy"},
    };
    // Each skeleton becomes a QDate/QTime-style format string for the locale, with literal text
    // quoted, so a field shows the pattern the locale's sentences use.
    for (const Case& c : cases) {
        EXPECT_EQ(format::fieldFormat(c.skeleton, Calendar("UTC", c.locale)),
                  QString::fromUtf8(c.format))
            << c.locale << " " << c.skeleton;
    }
    // A day picked in a field reads as the sentence about it writes it.
    for (const char* locale : {"en_US", "en_GB", "de_DE", "fr_FR", "ja_JP"}) {
        const Calendar calendar("Europe/Paris", locale);
        const QDate day(2025, 12, 8);
        // Formatting the same day through the field's format and through format::date must agree.
        // The instant is at noon so that the Paris zone keeps it on the same date.
        EXPECT_EQ(QLocale(QString::fromUtf8(locale)).toString(day, format::fieldFormat("yMMMd", calendar)),
                  format::date(calendar.date(2025, 12, 8, 12, 0), "yMMMd", calendar))
            << locale;
    }
}

TEST(FormattingTest, DatesTimesAndNumbersComeFromIcu) {
    const Calendar us("America/New_York", "en_US");
    const Calendar de("Europe/Berlin", "de_DE");
    const Date at = us.date(2026, 12, 12, 17, 5);
    EXPECT_EQ(format::date(at, "EEEdMMMy", us), "Sat, Dec 12, 2026");
    EXPECT_EQ(format::shortTime(at, us), QString::fromUtf8("5:05\u202FPM"));
    // The same instant reads 5:05 PM in New York and 23:05 in Berlin, so shortTime converts to the
    // calendar's zone.
    EXPECT_EQ(format::shortTime(at, de), "23:05");

    struct Case {
        QString text;
        QString expected;
    };
    // percent rounds half to even, takes an optional count of fraction digits and gives an empty
    // text for NaN. grouped keeps a minus sign.
    const Case cases[] = {
        {format::percent(0.456, "en_US"), "46%"},
        {format::percent(0.125, "en_US"), "12%"},  // half-even, not 13%
        {format::percent(0.456, "de_DE"), QString::fromUtf8("46\u00A0%")},
        {format::percent(0.4567, "en_US", 1), "45.7%"},
        {format::percent(std::nan(""), "en_US"), ""},
        {format::grouped(1234567, "en_US"), "1,234,567"},
        {format::grouped(1234567, "de_DE"), "1.234.567"},
        {format::grouped(-950, "en_US"), "-950"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(FormattingTest, UserNumbersFollowTheNumbersLocaleNotTheLanguage) {
    // LC_ALL is blanked so it cannot override LC_NUMERIC. With numbers set to German and the
    // language to US English, the German separators must win.
    const testing::ScopedEnvironment all("LC_ALL", "");
    const testing::ScopedEnvironment numbers("LC_NUMERIC", "de_DE.UTF-8");
    const testing::ScopedEnvironment language("LANG", "en_US.UTF-8");
    EXPECT_EQ(format::percent(0.456), QString::fromUtf8("46\u00A0%"));
    EXPECT_EQ(format::grouped(1234567), "1.234.567");
}

}  // namespace
}  // namespace kelto::kit
