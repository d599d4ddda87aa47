#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "reporting/segment_table.h"
#include "reporting/stat_segment.h"

namespace kelto {

// Tracked, assigned and focused time of a report period, its longest stretch in one app, the
// switches between apps, first and last activity and the time per clock hour.
struct ActivityStats {
    double trackedSeconds = 0;
    double assignedSeconds = 0;
    double focusedSeconds = 0;
    double longestStretch = 0;
    std::int64_t switches = 0;
    std::optional<Date> firstActivity;
    std::optional<Date> lastActivity;
    // Hour of the day (0...23) to seconds, summed over every day of the period; hours without
    // time have no entry.
    std::map<int, double> secondsByHour;

    ActivityStats() = default;
    // The segments in any order; the calendar's time zone decides the clock hours.
    ActivityStats(const std::vector<StatSegment>& segments, const Calendar& calendar);
    ActivityStats(const SegmentTable& segments, const Calendar& calendar);

    std::optional<double> focusScore() const;
    // The hour with the most time, the earlier of equals.
    std::optional<int> busiestHour() const;

    bool operator==(const ActivityStats&) const = default;

private:
    void endStretch(double seconds);
};

}  // namespace kelto
