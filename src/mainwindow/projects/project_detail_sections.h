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
#include "reporting/interned_ids.h"
#include "reporting/period.h"
#include "storage/context_breakdown.h"
#include "storage/segment_view.h"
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

// Sums the segments into the figures one at a time, by start, as a reader streams them: a
// year of a busy project is tens of thousands of segments, none of which is kept but a day's.
class FiguresBuilder {
public:
    explicit FiguresBuilder(const PeriodSelection& selection) : selection_(selection) {}

    void add(const SegmentView& segment);
    // With the daily figures of the selection's days.
    ProjectDetailFigures take(const std::map<std::string, double>& daily, const Calendar& calendar);

private:
    PeriodSelection selection_;
    // A day's hourly bars come from its segments.
    std::vector<TimelineSegment> daySegments_;
    bool hasActivity_ = false;
    // App and project ids (none as "") by key, and what was summed per key.
    InternedIds ids_;
    std::vector<std::optional<double>> projectSeconds_;
    std::vector<std::optional<std::size_t>> appRow_;
    // In the order first seen, named after each app's earliest segment.
    std::vector<AppTimeRow> apps_;
    ContextBreakdown::Builder contexts_;
};

// The same of whole segments.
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

}  // namespace ProjectDetail
}  // namespace kelto
