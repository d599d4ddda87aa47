#pragma once

#include <string>
#include <string_view>

#include "core/calendar.h"
#include "core/date.h"

namespace kelto::DateFormat {

// The date written with the calendar's locale pattern for a field skeleton ("EEEdMMMy" gives
// "Sat, Dec 12, 2026" in en_US), in the calendar's time zone.
std::string skeleton(Date date, std::string_view skeleton, const Calendar& calendar);

// The calendar locale's ICU pattern for a skeleton ("MMM d, y" for "yMMMd" in en_US); empty
// when ICU has none.
std::string pattern(std::string_view skeleton, const Calendar& calendar);

}  // namespace kelto::DateFormat

namespace kelto::DateFormat {

// The locale's short time style ("5:00\u202FPM" in en_US, "17:00" in de_DE) in the calendar's
// time zone.
std::string shortTime(Date date, const Calendar& calendar);

}  // namespace kelto::DateFormat
