#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/date.h"

namespace kelto {

// One occurrence of a calendar event.
struct CalendarEvent {
    // Unique per occurrence of a recurring event.
    std::string id;
    std::string calendarID;
    std::string title;
    Date start;
    Date end;
    bool isAllDay = false;
    std::optional<std::string> location{};
    std::optional<std::string> url{};
    std::optional<std::string> colorHex{};

    // End minus start in seconds, or 0 when that is not positive.
    double duration() const;

    // The timed event under way or starting within the horizon (seconds) that starts first;
    // equal starts go to the smaller id, exact duplicates to the first in the list.
    static std::optional<CalendarEvent> next(const std::vector<CalendarEvent>& events, Date now,
                                             double horizon);

    bool operator==(const CalendarEvent&) const = default;
};

}  // namespace kelto
