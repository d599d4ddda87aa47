#include <gtest/gtest.h>

#include "core/calendar.h"
#include "shell/kit/formatting.h"
#include "support/scoped_environment.h"

namespace kelto::kit {
namespace {

TEST(FormattingTest, DatesTimesAndNumbersComeFromIcu) {
    const Calendar us("America/New_York", "en_US");
    const Calendar de("Europe/Berlin", "de_DE");
    const Date at = us.date(2026, 12, 12, 17, 5);
    EXPECT_EQ(format::date(at, "EEEdMMMy", us), "Sat, Dec 12, 2026");
    EXPECT_EQ(format::shortTime(at, us), QString::fromUtf8("5:05\u202FPM"));
    EXPECT_EQ(format::shortTime(at, de), "23:05");

    struct Case {
        QString text;
        QString expected;
    };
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
    const testing::ScopedEnvironment all("LC_ALL", "");
    const testing::ScopedEnvironment numbers("LC_NUMERIC", "de_DE.UTF-8");
    const testing::ScopedEnvironment language("LANG", "en_US.UTF-8");
    EXPECT_EQ(format::percent(0.456), QString::fromUtf8("46\u00A0%"));
    EXPECT_EQ(format::grouped(1234567), "1.234.567");
}

}  // namespace
}  // namespace kelto::kit
