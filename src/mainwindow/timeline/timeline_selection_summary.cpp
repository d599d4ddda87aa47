/*
 * Summarizes a list of segments in a single pass: bounds, recorded seconds, distinct apps, and
 * which project they belong to. The contexts are then appended flat, group after group, in the
 * order ContextBreakdown returns them.
 */
#include "mainwindow/timeline/timeline_selection_summary.h"

#include <algorithm>
#include <set>

namespace kelto {

TimelineSelectionSummary TimelineSelectionSummary::of(
    const std::vector<TimelineSegment>& segments, const std::map<std::string, Project>& projects,
    Date now) {
    TimelineSelectionSummary summary;
    summary.segmentCount = segments.size();
    // now is kept only when the list is empty; the first segment overwrites it.
    summary.start = summary.end = now;
    if (!segments.empty()) summary.firstAppName = segments.front().appName;
    std::set<std::optional<std::string>> projectIDs;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& s = segments[i];
        summary.start = i == 0 ? s.startedAt : std::min(summary.start, s.startedAt);
        summary.end = i == 0 ? s.endedAt : std::max(summary.end, s.endedAt);
        summary.recorded += s.duration();
        if (std::find(summary.appIDs.begin(), summary.appIDs.end(), s.appID) == summary.appIDs.end()) {
            summary.appIDs.push_back(s.appID);
        }
        projectIDs.insert(s.projectID);
    }
    // Any mix counts as several, including unassigned segments beside assigned ones. A single
    // project id missing from projects leaves the label unassigned, with no project.
    if (projectIDs.size() > 1) {
        summary.projectLabel = ProjectLabel::several;
    } else if (projectIDs.size() == 1 && *projectIDs.begin()) {
        if (auto found = projects.find(**projectIDs.begin()); found != projects.end()) {
            summary.projectLabel = ProjectLabel::project;
            summary.project = found->second;
        }
    }
    for (auto& group : ContextBreakdown::group(segments)) {
        for (auto& item : group.items) summary.contexts.push_back(std::move(item));
    }
    return summary;
}

}  // namespace kelto
