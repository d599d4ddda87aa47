#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/project.h"
#include "storage/context_breakdown.h"
#include "storage/timeline_segment.h"

namespace kelto {

// What the inspector says about the selected segments: which apps, when, how long, for which
// project, and the contexts recorded in them.
struct TimelineSelectionSummary {
    enum class ProjectLabel { several, project, unassigned };

    std::size_t segmentCount = 0;
    Date start;
    Date end;
    double recorded = 0;
    // Distinct apps in order of first appearance, and the first segment's app name.
    std::vector<std::string> appIDs;
    std::string firstAppName;
    ProjectLabel projectLabel = ProjectLabel::unassigned;
    std::optional<Project> project;
    // The contexts, grouped by site, root or folder, most seconds first.
    std::vector<ContextItem> contexts;

    // `now` stands for start and end when there are no segments.
    static TimelineSelectionSummary of(const std::vector<TimelineSegment>& segments,
                                       const std::map<std::string, Project>& projects, Date now);
    bool operator==(const TimelineSelectionSummary&) const = default;
};

}  // namespace kelto
