#pragma once

// Segments and events of one day for the timeline tests, written as clock times of a calendar.

#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/calendar_event.h"
#include "mainwindow/timeline/timeline_block.h"
#include "storage/timeline_segment.h"

namespace kelto::testing {

struct DayClock {
    Calendar calendar;
    int year, month, day;

    // h:mm:ss of the day; an hour of 24 or more runs into the next day, a negative one back.
    Date at(int hour, int minute = 0, int second = 0) const {
        return calendar.date(year, month, day, hour, minute, second);
    }
    DateInterval interval() const { return {at(0), calendar.date(year, month, day + 1)}; }
};

inline TimelineSegment segment(std::string id, std::string app, Date start, Date end,
                               std::optional<std::string> project = std::nullopt) {
    TimelineSegment s;
    s.id = std::move(id);
    s.appName = app;
    s.appID = "app." + app;
    s.startedAt = start;
    s.endedAt = end;
    s.projectID = std::move(project);
    return s;
}

inline CalendarEvent event(std::string id, Date start, Date end, bool allDay = false) {
    CalendarEvent e;
    e.id = std::move(id);
    e.title = "Event " + e.id;
    e.start = start;
    e.end = end;
    e.isAllDay = allDay;
    return e;
}

// The segment ids of each block, block by block.
inline std::vector<std::vector<std::string>> ids(const std::vector<TimelineBlock>& blocks) {
    std::vector<std::vector<std::string>> out;
    for (const auto& b : blocks) {
        out.emplace_back();
        for (const auto& s : b.segments()) out.back().push_back(s.id);
    }
    return out;
}

}  // namespace kelto::testing
