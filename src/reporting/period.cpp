/*
 * Maps each Period to its display key, its measuring unit and its trend-bar unit, and turns a
 * PeriodSelection (a period plus an anchor date) into an interval, a day-key range, a title and a
 * neighbouring selection. Every span comes from interval(), which asks the calendar for the unit
 * that holds the anchor. dayRange, contains and the week title are all built from that interval,
 * and stepped moves only the anchor, by whole units of component(period).
 */
#include "reporting/period.h"

#include "core/date_format.h"

namespace kelto {

std::string_view title(Period period) {
    switch (period) {
        case Period::day:
            return "Day";
        case Period::week:
            return "Week";
        case Period::month:
            return "Month";
        case Period::year:
            return "Year";
    }
    // Reached only for a value outside the four enumerators, which an enum class can hold through
    // a cast; it falls back to the day case.
    return "Day";
}

CalendarUnit component(Period period) {
    switch (period) {
        case Period::day:
            return CalendarUnit::day;
        case Period::week:
            return CalendarUnit::weekOfYear;
        case Period::month:
            return CalendarUnit::month;
        case Period::year:
            return CalendarUnit::year;
    }
    return CalendarUnit::day;
}

CalendarUnit bucketUnit(Period period) {
    switch (period) {
        case Period::day:
            return CalendarUnit::hour;
        case Period::week:
        case Period::month:
            return CalendarUnit::day;
        case Period::year:
            return CalendarUnit::month;
    }
    return CalendarUnit::day;
}

std::string_view bucketName(Period period) {
    // Switches on the unit rather than the period, so week and month both give "day"; the default
    // branch also covers any unit bucketUnit never returns.
    switch (bucketUnit(period)) {
        case CalendarUnit::hour:
            return "hour";
        case CalendarUnit::month:
            return "month";
        default:
            return "day";
    }
}

DateInterval PeriodSelection::interval(const Calendar& calendar) const {
    if (auto unit = calendar.dateInterval(component(period), anchor)) return *unit;
    return DateInterval{anchor, anchor + 86400.0};
}

DayRange PeriodSelection::dayRange(const Calendar& calendar) const {
    const DateInterval span = interval(calendar);
    // The end is exclusive, so one second is taken off before keying. For a day from 00:00 to the
    // next 00:00, both keys name that day, not the following one.
    return DayRange{DayKey::string(span.start, calendar), DayKey::string(span.end - 1.0, calendar)};
}

bool PeriodSelection::contains(Date date, const Calendar& calendar) const {
    const DateInterval span = interval(calendar);
    return span.start <= date && date <= span.end;
}

std::string PeriodSelection::title(const Calendar& calendar) const {
    switch (period) {
        case Period::day:
            return DateFormat::skeleton(anchor, "EEEdMMMy", calendar);
        case Period::week: {
            const DateInterval span = interval(calendar);
            // Only the end carries the year. The end is again taken one second early, so a week
            // ending at Monday 00:00 shows the Sunday.
            return DateFormat::skeleton(span.start, "dMMM", calendar) + " \u2013 " +
                   DateFormat::skeleton(span.end - 1.0, "dMMMy", calendar);
        }
        case Period::month:
            return DateFormat::skeleton(anchor, "MMMMy", calendar);
        case Period::year:
            return DateFormat::skeleton(anchor, "y", calendar);
    }
    return {};
}

PeriodSelection PeriodSelection::stepped(int n, const Calendar& calendar) const {
    PeriodSelection copy = *this;
    // Only the anchor moves and the period is kept; a negative n steps back, and stepped(-1) is
    // the prior period used for comparisons.
    copy.anchor = calendar.adding(component(period), n, anchor);
    return copy;
}

}  // namespace kelto
