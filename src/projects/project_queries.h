#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/day_key.h"
#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "db/query.h"
#include "storage/timeline_segment.h"

namespace kelto {

// Seconds per project id; none is unassigned time.
using ProjectSeconds = std::map<std::optional<std::string>, double>;

// One project of the tree with its time in a period.
struct ProjectNode {
    Project project;
    // Sub-projects in display order; none (not an empty list) when there are none.
    std::optional<std::vector<ProjectNode>> children;
    // Time of the project itself.
    double directSeconds = 0;
    // `directSeconds` plus the children's `totalSeconds`.
    double totalSeconds = 0;

    const std::string& id() const { return project.id; }
    bool operator==(const ProjectNode&) const = default;
};

// A project's own live rules with their live conditions.
struct ProjectRules {
    // By priority.
    std::vector<ProjectRule> rules;
    // Rule id to its conditions, oldest first; rules without conditions have no entry.
    std::map<std::string, std::vector<RuleCondition>> conditions;
    bool operator==(const ProjectRules&) const = default;
};

// A project of a flattened tree with its depth below the roots.
struct IndentedProject {
    Project project;
    int depth = 0;
    bool operator==(const IndentedProject&) const = default;
};

}  // namespace kelto

// The read side of projects. Time figures come from the daily rollups; the database functions
// run inside the caller's read and throw its errors.
namespace kelto::ProjectQueries {

// Projects not deleted, archived ones included, in stored order.
std::vector<Project> liveProjects(db::Connection& db);
ProjectRules rules(db::Connection& db, const std::string& projectID);

// Seconds per project over the days.
ProjectSeconds seconds(db::Connection& db, const DayRange& days);
// Seconds per day key, summed over the projects; days without time have no entry.
std::map<std::string, double> dailyTotals(db::Connection& db,
                                          const std::set<std::string>& projectIDs,
                                          const DayRange& days);
double total(db::Connection& db, const std::set<std::string>& projectIDs, const DayRange& days);
// The live segments of the projects that overlap the interval, clipped to it, by start.
std::vector<TimelineSegment> segments(db::Connection& db, const std::set<std::string>& projectIDs,
                                      const DateInterval& interval);
// The name of the project stored on the segment; none when the segment is not stored, has no
// project or its project is deleted (an archived one still counts).
std::optional<std::string> segmentProjectName(db::Connection& db, const std::string& segmentID);

// The projects as a forest: a project whose parent is not in the list is a root. Siblings go by
// `sortOrder`, then by name lower-cased in `locale` (ICU's default locale when none) and
// compared by code points of the composed text, then in list order. Projects in a parent
// cycle that no root leads to are left out.
std::vector<ProjectNode> tree(const std::vector<Project>& projects, const ProjectSeconds& seconds,
                              const std::optional<std::string>& locale = std::nullopt);
// Pre-order: each project, then its sub-projects one level deeper.
std::vector<IndentedProject> flattened(const std::vector<ProjectNode>& nodes, int depth = 0);

}  // namespace kelto::ProjectQueries
