#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/calendar.h"
#include "core/date.h"
#include "core/day_key.h"
#include "core/stored_enum.h"

namespace kelto {

// The kind of span the main window shows.
enum class Period { day, week, month, year };

template <>
struct EnumTexts<Period> {
    static constexpr std::array<std::string_view, 4> values = {"day", "week", "month", "year"};
};

// The display word, as its localizable key: "Day", "Week", "Month", "Year".
std::string_view title(Period period);
// The calendar unit a period is measured and stepped in.
CalendarUnit component(Period period);
// One bar of the period's trend: its word as a localizable key ("hour", "day", "month") and
// its calendar unit.
std::string_view bucketName(Period period);
CalendarUnit bucketUnit(Period period);

// One concrete span: the unit of `period` that contains `anchor`. The anchor is kept as given,
// so two selections of one day with different anchors differ.
struct PeriodSelection {
    Period period = Period::day;
    Date anchor;

    bool operator==(const PeriodSelection&) const = default;

    // Start inclusive, end exclusive; the 24 hours from the anchor when the calendar cannot
    // place it.
    DateInterval interval(const Calendar& calendar) const;
    DayRange dayRange(const Calendar& calendar) const;
    // Both ends of the interval count as inside.
    bool contains(Date date, const Calendar& calendar) const;
    // In the calendar's locale and time zone, from the locale's pattern for a fixed field set.
    std::string title(const Calendar& calendar) const;
    // Moved by n whole periods; months and years clamp the day of month.
    PeriodSelection stepped(int n, const Calendar& calendar) const;
};

}  // namespace kelto
