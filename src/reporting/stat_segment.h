#pragma once

#include <optional>
#include <string>

#include "core/date.h"

namespace kelto {

// One stretch of foreground use as the statistics see it, clipped to the report period.
struct StatSegment {
    std::string appID;
    std::optional<std::string> projectID;
    Date startedAt;
    Date endedAt;

    // Zero or negative for a degenerate row.
    double duration() const { return secondsBetween(startedAt, endedAt); }
    bool operator==(const StatSegment&) const = default;
};

}  // namespace kelto
