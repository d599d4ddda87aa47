#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "db/query.h"
#include "projects/rule_applier.h"
#include "storage/app_database.h"

namespace kelto {

// The write side of projects, their rules and conditions, and of manual changes to recorded
// activity. Each change is one write with sync bookkeeping; changes to projects, rules or
// conditions then reload the rule cache, and those that change which rule decides re-attribute
// the affected activity. Steps after the write run as their own transactions: when one fails
// its error is thrown and the committed write stays.
//
// Names, colours and condition values are stored as given; the screens validate them.
class ProjectStore {
public:
    // `assign` decides the project of a segment (the compiled rules by default); it runs outside
    // every transaction, so slow rules never hold the database.
    explicit ProjectStore(AppDatabase& database,
                          RuleApplier::Assign assign = RuleApplier::assignByRules)
        : database_(database), assign_(std::move(assign)) {}

    AppDatabase& database() const { return database_; }

    // A new project after its live siblings (archived ones included).
    Project createProject(const std::string& name, const std::string& colorHex,
                          const std::optional<std::string>& icon,
                          const std::optional<std::string>& parentID);
    // Stores every field as given. Archiving, unarchiving or moving to another parent re-applies
    // the rules to all activity, so this may take long: call it off the GUI thread. Throws
    // std::invalid_argument, storing nothing, when the new parent is the project itself or one
    // of its sub-projects. Returns the rules such a re-apply could not decide on some segments.
    std::vector<RuleSet::Undecided> updateProject(const Project& project);
    // Whether the edit changes which rules are active: a new project, or a change of `archived`
    // or of `parentID`.
    static bool changesRules(const std::optional<Project>& old, const Project& updated);
    // What a project's deletion tombstoned.
    struct Deleted {
        int projects = 0;
        int rules = 0;
        int conditions = 0;
        bool operator==(const Deleted&) const = default;
    };
    // Tombstones the project, every project below it, and their rules and conditions, rows this
    // version cannot read included; the activity that pointed at any of them falls back to the
    // remaining rules (no project when none matches), every segment of it, whatever its row
    // holds. The re-attribution writes in short steps and ends early when the program quits.
    Deleted deleteProject(const Project& project);

    // Stores the rule and replaces its live conditions with `conditions`, in that order. Past
    // activity keeps its attribution.
    ProjectRule saveRule(const ProjectRule& rule, const std::vector<RuleCondition>& conditions);
    // Tombstones the rule and its conditions; the activity it decided falls back to the
    // remaining rules.
    void deleteRule(const ProjectRule& rule);
    void setRuleEnabled(const ProjectRule& rule, bool enabled);
    // Places the rule between `after` (directly before it, none at the top) and `before`
    // (directly after it, none at the end). When the gap between the two has no room left,
    // all live rules are first renumbered 1, 2, 3... in their order.
    void moveRule(const ProjectRule& rule, const std::optional<ProjectRule>& after,
                  const std::optional<ProjectRule>& before);
    // A priority for a new rule of the project: before every rule of its ancestors, else after
    // every rule.
    double priorityForNewRule(const std::string& projectID) const;

    // Sets the manual project of the segments (none clears it) and their attribution, matched
    // outside the writes, which take a few hundred segments each. Unknown
    // ids, and rows this version cannot read, are skipped. Ends early when the program quits.
    void assign(const std::vector<std::string>& segmentIDs,
                const std::optional<std::string>& projectID);
    // Tombstones the live segments of these rows (as read: the id another row may share as
    // text names no row alone): their context and window title are erased. Unknown rows are
    // skipped.
    void deleteSegments(const std::vector<std::int64_t>& rows);

private:
    // Re-attributes the live segments of the scope with the current rules; the caller holds
    // the attribution mutex, so no walk writes in between.
    void reassign(const RuleApplier::Scope& scope);

    AppDatabase& database_;
    RuleApplier::Assign assign_;
};

}  // namespace kelto
