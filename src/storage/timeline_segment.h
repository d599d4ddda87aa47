#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/activity_segment.h"
#include "core/date.h"

namespace kelto {

// One stored segment as the timeline shows it, clipped to the queried interval.
struct TimelineSegment {
    std::string id;
    std::string appID;
    // The name from table `app`, else the bundle identifier.
    std::string appName;
    Date startedAt;
    Date endedAt;
    // None when the stored text is NULL or no known type.
    std::optional<ContextType> contextType;
    std::optional<std::string> contextValue;
    std::optional<std::string> contextDomain;
    std::optional<std::string> contextRoot;
    std::optional<std::string> windowTitle;
    std::optional<std::string> projectID;
    // The rowid it was read from: what a change to it goes by, as another row may hold the same
    // id as text.
    std::int64_t row = 0;

    double duration() const { return secondsBetween(startedAt, endedAt); }
    bool operator==(const TimelineSegment&) const = default;
};

}  // namespace kelto
