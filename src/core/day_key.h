#pragma once

#include <cstdint>
#include <string>

#include "core/calendar.h"
#include "core/date.h"

namespace kelto {

// A closed range of day keys; keys compare as text in date order.
struct DayRange {
    std::string first;
    std::string last;
    bool contains(const std::string& key) const { return first <= key && key <= last; }
    bool operator==(const DayRange&) const = default;
};

}  // namespace kelto

namespace kelto::DayKey {

// "yyyy-MM-dd" of the Gregorian day of a date in the calendar's time zone.
std::string string(Date date, const Calendar& calendar);
// The same at a fixed offset east of GMT; an offset beyond ±18 hours counts as GMT.
std::string string(Date date, std::int64_t secondsFromGMT);
// "%04d-%02d-%02d".
std::string format(int year, int month, int day);

}  // namespace kelto::DayKey
