/*
 * Clamps an event's duration at zero and, from a list, picks the timed event that overlaps now
 * through now plus the horizon and starts first.
 */
#include "core/calendar_event.h"

namespace kelto {

double CalendarEvent::duration() const {
    const double d = secondsBetween(start, end);
    return d > 0 ? d : 0;
}

std::optional<CalendarEvent> CalendarEvent::next(const std::vector<CalendarEvent>& events, Date now,
                                                 double horizon) {
    const CalendarEvent* best = nullptr;
    const Date limit = now + horizon;
    for (const CalendarEvent& e : events) {
        // An event ending exactly at now, or starting exactly at the limit, is skipped.
        if (e.isAllDay || !(e.end > now) || !(e.start < limit)) continue;
        if (!best || e.start < best->start || (e.start == best->start && e.id < best->id)) {
            best = &e;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

}  // namespace kelto
