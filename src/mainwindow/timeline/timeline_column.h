#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/timeline_segment.h"

namespace kelto {

// One app lane of the by-app grouping; the lane without an app gathers the smallest apps.
struct TimelineColumn {
    std::optional<std::string> appID;
    std::string title;
    // The sum of the own lengths of the lane's segments.
    double seconds = 0;
    std::vector<TimelineSegment> segments;

    std::string identity() const { return appID.value_or(std::string()); }
    bool operator==(const TimelineColumn&) const = default;
};

}  // namespace kelto
