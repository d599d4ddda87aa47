#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class TimeZone;
U_NAMESPACE_END

namespace kelto {

// Fields of an instant in a calendar's time zone. Weekday: 1 = Sunday ... 7 = Saturday.
struct DateComponents {
    int year = 0;
    int month = 0;  // 1...12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;
    bool operator==(const DateComponents&) const = default;
};

enum class CalendarUnit { second, minute, hour, day, weekOfYear, month, year };

// A Gregorian calendar in one time zone and locale (the locale decides the first weekday).
// Every operation clones one prepared ICU calendar, so a Calendar is cheap to use from many
// threads at once. Wall times skipped by a DST change resolve to the next valid time; repeated
// wall times to their first occurrence.
class Calendar {
public:
    // Throws std::invalid_argument for a time-zone id ICU does not know.
    explicit Calendar(const std::string& timeZoneId, const std::string& locale = "en_US");
    // The host's time zone and the user's locale for dates (UserLocale::dates()). Built again
    // only when TZ, the locale variables or /etc/localtime changed since the last call.
    static Calendar current();
    // A calendar whose zone is a fixed offset east of GMT.
    static Calendar fixedOffset(std::int64_t secondsFromGMT, const std::string& locale = "en_US");

    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    std::string timeZoneId() const;
    std::string locale() const { return locale_; }
    // 1 = Sunday ... 7 = Saturday, from the locale.
    int firstWeekday() const;
    int minimumDaysInFirstWeek() const;

    DateComponents components(Date date) const;
    // Offset of the time zone from GMT at that instant, DST included, in seconds.
    std::int64_t secondsFromGMT(Date date) const;
    // The first instant after `date` at which the zone's offset changes, and the last one at or
    // before it; none when there is no such change (or the zone cannot tell).
    std::optional<Date> nextOffsetChange(Date date) const;
    std::optional<Date> previousOffsetChange(Date date) const;
    // Midnight of the date's day, or the first valid time after a skipped midnight.
    Date startOfDay(Date date) const;
    // The instant of a wall time; out-of-range fields roll over as ICU's lenient mode does.
    Date date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) const;
    // Calendar arithmetic: months and years clamp the day of month; days keep the wall time.
    Date adding(CalendarUnit unit, int amount, Date date) const;
    // The unit containing the date, from its start to the start of the next one; weeks begin
    // on the first weekday. None for a date ICU cannot place.
    std::optional<DateInterval> dateInterval(CalendarUnit unit, Date date) const;
    // The start of every unit that begins before the interval's end, from the unit containing
    // the interval's start (which may lie before it).
    std::vector<Date> starts(CalendarUnit unit, DateInterval interval) const;

    // A fresh ICU calendar set to this calendar's zone, locale and wall-time policies.
    std::unique_ptr<icu::Calendar> makeIcuCalendar() const;
    const icu::TimeZone& timeZone() const;

private:
    Calendar(std::unique_ptr<icu::Calendar> prototype, std::string locale);
    std::unique_ptr<icu::Calendar> prototype_;
    std::string locale_;
};

// The start of the calendar day after the one holding `date` (23 or 25 hours away on a
// daylight-saving day); none when the calendar cannot place the date.
std::optional<Date> startOfNextDay(Date date, const Calendar& calendar);

// Whether both instants fall on one calendar day.
bool isSameDay(Date a, Date b, const Calendar& calendar);

}  // namespace kelto
