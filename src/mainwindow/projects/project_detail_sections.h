#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/calendar.h"
#include "core/project.h"
#include "mainwindow/timeline/trend.h"
#include "reporting/period.h"
#include "storage/context_breakdown.h"
#include "storage/timeline_segment.h"

namespace kelto {

// One app of "Where the Time Went".
struct AppTimeRow {
    std::string appID;
    std::string appName;
    double seconds = 0;
    bool operator==(const AppTimeRow&) const = default;
};

// One row of "By Sub-project": the time assigned to exactly this project.
struct SubprojectRow {
    Project project;
    double seconds = 0;
    // The shown project's own row, labelled "%@ (directly)".
    bool direct = false;
    bool operator==(const SubprojectRow&) const = default;
};

// What the detail's lower sections show of the loaded segments and daily figures. The
// segments of a long period run into the hundred thousands, so this is computed where they
// are read, and only the little that is shown travels to the screen.
struct ProjectDetailFigures {
    std::vector<TrendBucket> buckets;
    // Clipped seconds of the segments per project id.
    std::map<std::string, double> secondsByProject;
    bool hasActivity = false;
    // At most kShownApps, most time first.
    std::vector<AppTimeRow> apps;
    // At most kShownGroups, each with at most kShownItems items.
    std::vector<ContextGroup> groups;
    bool operator==(const ProjectDetailFigures&) const = default;
};

namespace ProjectDetail {

inline constexpr std::size_t kShownApps = 6;
inline constexpr std::size_t kShownGroups = 4;
inline constexpr std::size_t kShownItems = 20;

ProjectDetailFigures figures(const PeriodSelection& selection,
                             const std::map<std::string, double>& daily,
                             const std::vector<TimelineSegment>& segments,
                             const Calendar& calendar);


// The shown project and every project below it that has time, each counting only what was
// assigned to it; most time first, the shown project before others on a tie, then by id.
std::vector<SubprojectRow> subprojectRows(const std::string& projectID,
                                          const std::vector<Project>& allProjects,
                                          const std::set<std::string>& subprojectIDs,
                                          const std::map<std::string, double>& secondsByProject);

// Time per app, most first, named after each app's earliest segment; at most `limit`.
std::vector<AppTimeRow> appRows(const std::vector<TimelineSegment>& segments,
                                std::size_t limit = kShownApps);

}  // namespace ProjectDetail
}  // namespace kelto
