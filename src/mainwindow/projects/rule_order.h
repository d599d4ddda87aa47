#pragma once

#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "core/tracked_app.h"

// The rules of every project in the one order the rule engine tries them, and where a dragged
// rule lands in it.
namespace kelto::RuleOrder {

struct Entry {
    ProjectRule rule;
    Project project;
    QString summary;
    bool operator==(const Entry&) const = default;
};

// What the order is built from, as read from the database.
struct Stored {
    // Live projects, archived ones included.
    std::vector<Project> projects;
    // Live conditions, in the order read.
    std::vector<RuleCondition> conditions;
    // Every app, tombstones included (a deleted app's name still reads better than its id).
    std::vector<TrackedApp> apps;
    // Live rules by priority, then creation time.
    std::vector<ProjectRule> rules;
};

// One entry per rule, in the rules' order; a rule whose project is not live is left out.
std::vector<Entry> entries(const Stored& stored);

// A drop of the row at `source` before the row at `destination` (the list's size: at the end),
// both counted before the move: the moved rule and its new neighbours.
struct Placement {
    ProjectRule rule;
    std::optional<ProjectRule> after;
    std::optional<ProjectRule> before;
    bool operator==(const Placement&) const = default;
};
std::optional<Placement> placement(const std::vector<Entry>& entries, std::size_t source,
                                   std::size_t destination);

}  // namespace kelto::RuleOrder
