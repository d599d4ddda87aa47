#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "core/day_key.h"
#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "db/query.h"
#include "reporting/period.h"
#include "storage/activity_queries.h"

namespace kelto {

// A period of the detail's cards with its label (a localizable key).
struct TotalPeriod {
    Period period;
    std::string_view label;
};

// The cards, in order; the read computes the same four totals.
inline constexpr std::array<TotalPeriod, 4> totalPeriods = {{
    {Period::day, "Today"},
    {Period::week, "This Week"},
    {Period::month, "This Month"},
    {Period::year, "This Year"},
}};

// What the project detail reads in one go, read again after each change of a table it read.
struct ProjectDetailData {
    // Seconds of the included projects today, this week, this month and this year, counted
    // from when the read started, whatever period the window shows; always four entries.
    std::map<Period, double> totals;
    // Seconds per day key over the selection's days; days without time have no entry.
    std::map<std::string, double> daily;
    // The project's own live rules (not its sub-projects'), by priority.
    std::vector<ProjectRule> rules;
    // Rule id to its live conditions, oldest first; a rule without conditions has no entry.
    std::map<std::string, std::vector<RuleCondition>> conditions;

    bool operator==(const ProjectDetailData&) const = default;
};

// Everything one read needs, fixed when the observation starts (so "Today" keeps meaning the
// day the observation began until it restarts). Plain values only: it crosses to the readers.
struct ProjectDetailRequest {
    std::string projectID;
    std::set<std::string> includedIDs;
    DateInterval interval;
    DayRange days;
    std::vector<std::pair<Period, DayRange>> totalRanges;

    // For the selection, with the four cards' ranges taken around `now`.
    static ProjectDetailRequest make(std::string projectID, std::set<std::string> includedIDs,
                                     const PeriodSelection& selection, Date now,
                                     const Calendar& calendar);
    bool operator==(const ProjectDetailRequest&) const = default;
};

namespace ProjectDetail {

// The projects below `projectID` at any depth, never the project itself.
std::set<std::string> subprojectIDs(const std::string& projectID,
                                    const std::vector<Project>& allProjects);
// The ids whose time the detail shows: the project, with its sub-projects when included.
std::set<std::string> includedIDs(const std::string& projectID,
                                  const std::set<std::string>& subprojectIDs,
                                  bool includesSubprojects);

// One read, inside the caller's read transaction; throws the database's errors. The included
// projects' segments overlapping the selection, clipped to it, go to `segment` by start.
ProjectDetailData read(db::Connection& db, const ProjectDetailRequest& request,
                       const ActivityQueries::SegmentVisitor& segment);

// Every app's name by identifier, removed apps included.
std::map<std::string, std::string> appNames(db::Connection& db);

}  // namespace ProjectDetail
}  // namespace kelto
