#pragma once

#include <cstdint>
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
    // A stretch of time in which the zone's offset stays the same (ends open when the zone has
    // no change on that side).
    struct Offset {
        std::optional<Date> from;
        std::optional<Date> until;
        std::int64_t seconds = 0;
        bool contains(Date date) const {
            return (!from || *from <= date) && (!until || date < *until);
        }
    };
    Hour containing(Date date);
    const Offset& offsetAt(Date date);

    const Calendar& calendar_;
    std::optional<Hour> last_;
    std::optional<Offset> offset_;
};

// Whether a span can be cut into clock hours: both ends are finite instants.
bool isSliceable(Date start, Date end);

}  // namespace kelto
