#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/calendar.h"
#include "core/weekly_schedule.h"

// What each action of the week schedule editor does to the windows it edits. Every function
// takes the whole list and gives the next one: new windows go to the end, removed ones leave
// the others in order, nothing is sorted; overlaps and counts are not checked.
namespace kelto::WeekScheduleEdits {

using Window = WeeklySchedule::Window;
using Windows = std::vector<Window>;

// The positions of the weekday's windows, by start minute (equal starts in list order).
std::vector<std::size_t> dayIndices(const Windows& windows, std::int64_t weekday);

// On: appends copies of the nearest earlier weekday's windows (else the nearest later one's),
// or 09:00–17:00 when no other day has any. Off: removes the weekday's windows.
Windows settingDay(const Windows& windows, std::int64_t weekday, bool on);

// Appends a two-hour range an hour after the end of the day's latest-starting window (10:00–12:00
// on an empty day), starting no later than 23:00 and ending no later than 23:59.
Windows addingRange(const Windows& windows, std::int64_t weekday);

// Removes the window at a position; a position outside the list changes nothing.
Windows removingRange(const Windows& windows, std::size_t position);

enum class Field { start, end };
// The field of the window at a position, 0 outside the list.
std::int64_t field(const Windows& windows, std::size_t position, Field which);
// Sets it; a position outside the list changes nothing.
Windows settingField(const Windows& windows, std::size_t position, Field which,
                     std::int64_t minute);

// "all day" for a window whose start equals its end, "next day" when it runs past midnight,
// else empty; empty too for a window whose times are not valid (see `invalidNote`).
QString rangeNote(const Window& window);

// Whether a stored window's times are ones the editor could have made: a start in 0...1439 and an
// end in 0...1440 (1440 is the midnight that ends a day). Other stored minutes still count from
// midnight, so a field showing them modulo a day would tell a different time.
bool hasValidTimes(const Window& window);
// "not a valid time" for a window without valid times, else empty.
QString invalidNote(const Window& window);
// Whether the window names a weekday (1...7); one that does not has no row and is never used.
bool hasValidWeekday(const Window& window);
Windows removingInvalidWeekdays(const Windows& windows);

// For each window of `next`, the position in `previous` of the same range, so that a view can
// keep a range's row (and its focus) through an edit: a list of the same length keeps every
// position (an edit in place), a shorter one holding the others in order keeps theirs (a
// removal); otherwise the windows up to the first difference keep theirs and the rest are new.
std::vector<std::optional<std::size_t>> sameRanges(const Windows& previous, const Windows& next);

// The hour and minute a time field shows for a stored minute (any whole number, modulo a day),
// and the minute a picked time stores (always 0...1439: midnight is 0, never 1440).
struct HourMinute {
    int hour = 0;
    int minute = 0;
    bool operator==(const HourMinute&) const = default;
};
HourMinute shownTime(std::int64_t minute);
std::int64_t pickedMinute(HourMinute time);

// A Qt time-edit format with the hour cycle, order and separators ICU gives the calendar's
// locale for hours and minutes ("h:mm AP" in en_US, "HH:mm" in en_GB).
QString timeFieldFormat(const Calendar& calendar);

}  // namespace kelto::WeekScheduleEdits
