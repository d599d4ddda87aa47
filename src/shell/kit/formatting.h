#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/calendar.h"
#include "core/date.h"

// Dates, times and numbers for display, through ICU in the calendar's or the user's locale
// (never QLocale: its weekday numbering, spaces and rounding differ).
namespace kelto::kit::format {

// A date by field skeleton ("EEEdMMMy" gives "Sat, Dec 12, 2026" in en_US).
QString date(Date date, std::string_view skeleton, const Calendar& calendar);
// The locale's short time ("5:00\u202FPM" in en_US, "17:00" in de_DE).
QString shortTime(Date date, const Calendar& calendar);
// A minute of the day (taken modulo a day) in the locale's short time, whatever the zone: the
// time a weekly schedule names ("9:00\u202FAM" in en_US, "09:00" in de_DE).
QString timeOfDay(std::int64_t minute, const Calendar& calendar);
// Two times joined by an en dash ("9:00\u202FAM–5:00\u202FPM").
QString timeRange(const QString& start, const QString& end);
// A Qt date-time edit's display format with the fields, order and separators of the calendar
// locale's pattern for a skeleton, so a field shows its value as the texts around it do:
// "MMM d, yyyy" for "yMMMd" in en_US, "h:mm AP" for "jmm". Empty when ICU has no pattern.
QString fieldFormat(std::string_view skeleton, const Calendar& calendar);
// Abbreviated weekday, hour and minute, ordered and punctuated by the calendar's locale
// ("Sat 9:30\u202FAM" in en_US).
QString weekdayAndTime(Date date, const Calendar& calendar);
// A fraction as a percentage, half-even ("46%"; de_DE "46\u00A0%"), in `locale` or the user's
// locale for numbers (LC_NUMERIC).
QString percent(double fraction, const std::string& locale, int maximumFractionDigits = 0);
QString percent(double fraction, int maximumFractionDigits = 0);
// A whole number with the locale's grouping ("1,234,567"), in `locale` or the user's locale for
// numbers.
QString grouped(std::int64_t value, const std::string& locale);
QString grouped(std::int64_t value);
// The compact duration ("45s", "12m", "3h 05m").
QString duration(double seconds);

}  // namespace kelto::kit::format
