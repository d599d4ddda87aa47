#pragma once

#include <optional>

#include "core/calendar.h"
#include "core/date.h"

namespace kelto {

// Cuts spans of time at the clock hours of a calendar's time zone. It remembers the last hour
// it looked up: spans arrive mostly in time order, so most cuts fall in an hour already known.
class ClockHours {
public:
    explicit ClockHours(const Calendar& calendar) : calendar_(calendar) {}

    // Calls add(hour 0...23, seconds) for each slice of [start, end) in one clock hour.
    template <class Add>
    void slice(Date start, Date end, Add&& add) {
        for (Date cursor = start; cursor < end;) {
            Hour hour = containing(cursor);
            Date sliceEnd = hour.end < end ? hour.end : end;
            if (!(sliceEnd > cursor)) break;  // a step too small for the double to move
            add(hour.hour, secondsBetween(cursor, sliceEnd));
            cursor = sliceEnd;
        }
    }

private:
    struct Hour {
        Date start;
        Date end;
        int hour = 0;
    };
    Hour containing(Date date);

    const Calendar& calendar_;
    std::optional<Hour> last_;
};

// Whether a span can be cut into clock hours: both ends are finite instants.
bool isSliceable(Date start, Date end);

}  // namespace kelto
