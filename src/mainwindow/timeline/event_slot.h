#pragma once

#include "core/calendar_event.h"

namespace kelto {

// Where a timed calendar event sits among the events it overlaps: its column within its cluster
// and the cluster's number of columns (the same for every slot of one cluster).
struct EventSlot {
    CalendarEvent event;
    int column = 0;
    int columnCount = 1;

    const std::string& identity() const { return event.id; }
    bool operator==(const EventSlot&) const = default;
};

}  // namespace kelto
