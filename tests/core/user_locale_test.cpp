#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "core/calendar.h"
#include "core/date_format.h"
#include "core/user_locale.h"
#include "support/scoped_environment.h"

namespace kelto {
namespace {

using testing::ScopedEnvironment;

// Exactly the given locale and time-zone variables, the others of the list unset.
ScopedEnvironment::Values onlyThese(const std::map<std::string, std::string>& values) {
    ScopedEnvironment::Values all;
    for (const char* name : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MESSAGES", "LANG", "TZ"}) {
        auto value = values.find(name);
        all.emplace_back(name, value != values.end() ? std::optional(value->second) : std::nullopt);
    }
    return all;
}

TEST(UserLocale, DatesFollowLcTimeAndNumbersLcNumericAsTheCLibraryChooses) {
    struct Case {
        std::map<std::string, std::string> environment;
        const char* dates;
        const char* numbers;
    } cases[] = {
        {{{"LANG", "en_US.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}}, "de_DE", "en_US"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}}, "en_US", "de_DE"},
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}, {"LANG", "fr_FR.UTF-8"}},
         "en_GB",
         "en_GB"},
        // Not the C library's choice for dates: messages.
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "en_US", "en_US"},
        // Empty variables are skipped; a modifier is dropped.
        {{{"LC_ALL", ""}, {"LC_TIME", ""}, {"LANG", "de_AT.UTF-8@euro"}}, "de_AT", "de_AT"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_TIME", "C"}}, "en_US_POSIX", "en_US"},
        {{{"LC_TIME", "C.UTF-8"}}, "en_US_POSIX", "en_US_POSIX"},
        {{}, "en_US_POSIX", "en_US_POSIX"},
        // Whether or not the C library has it installed, ICU has the data of a real locale;
        // a language it has no data for reads as C.
        {{{"LC_TIME", "fr_CA.UTF-8"}}, "fr_CA", "en_US_POSIX"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_TIME", "xx_YY.UTF-8"}}, "en_US_POSIX", "de_DE"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment scoped(onlyThese(c.environment));
        EXPECT_EQ(UserLocale::dates(), c.dates) << c.dates;
        EXPECT_EQ(UserLocale::numbers(), c.numbers) << c.numbers;
        EXPECT_EQ(Calendar::current().locale(), c.dates);
    }
}

TEST(UserLocale, TheCurrentCalendarsWeeksAndTextsFollowLcTime) {
    {
        ScopedEnvironment english(onlyThese({{"LANG", "en_US.UTF-8"}, {"TZ", "Europe/Berlin"}}));
        EXPECT_EQ(Calendar::current().firstWeekday(), 1);
    }
    ScopedEnvironment german(onlyThese(
        {{"LANG", "en_US.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}, {"TZ", "Europe/Berlin"}}));
    const Calendar calendar = Calendar::current();
    EXPECT_EQ(calendar.firstWeekday(), 2);
    EXPECT_EQ(DateFormat::skeleton(calendar.date(2026, 12, 12), "EEEdMMMy", calendar),
              "Sa., 12. Dez. 2026");
}

// The host calendar is kept between calls and made again when the time zone changes.
TEST(CurrentCalendar, FollowsAChangeOfTZ) {
    const Date instant = dateFromSecondsSince1970(1700000000);  // 2023-11-14 22:13:20 UTC
    struct Case {
        const char* tz;
        const char* zone;
        int hour;
    } cases[] = {{"Asia/Tokyo", "Asia/Tokyo", 7},
                 {"Asia/Tokyo", "Asia/Tokyo", 7},
                 {"America/New_York", "America/New_York", 17},
                 {"UTC", "UTC", 22},
                 {"Asia/Tokyo", "Asia/Tokyo", 7}};
    for (const auto& c : cases) {
        ScopedEnvironment zone(onlyThese({{"TZ", c.tz}}));
        const Calendar calendar = Calendar::current();
        EXPECT_EQ(calendar.timeZoneId(), c.zone);
        EXPECT_EQ(calendar.components(instant).hour, c.hour) << c.tz;
    }
}

}  // namespace
}  // namespace kelto
