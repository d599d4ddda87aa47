#pragma once

#include <string>
#include <string_view>

// The user's locales as ICU ids, chosen as the C library chooses a category's locale: LC_ALL,
// else the category's own variable, else LANG (empty variables skipped). Dates, calendars, the
// first weekday and week numbers follow LC_TIME, numbers LC_NUMERIC; LC_MESSAGES (ICU's own
// default) decides neither. Every ICU formatter and calendar of the user takes its locale here.
namespace kelto::UserLocale {

// For dates, times, calendars and weeks (LC_TIME).
std::string dates();
// The POSIX name dates() is made from, as the environment gives it; empty when none is set.
std::string datesSetting();
// For numbers and percentages (LC_NUMERIC).
std::string numbers();

// The ICU id of a POSIX locale name: "de_DE.UTF-8" and "de_DE@euro" give "de_DE". "C",
// "POSIX", the empty text and a language ICU has no data for give "en_US_POSIX", the C
// locale's conventions.
std::string icuID(std::string_view posixName);

}  // namespace kelto::UserLocale
