#pragma once

#include <QString>

#include <string>
#include <vector>

#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "core/rule_set.h"
#include "db/query.h"

namespace kelto {

class AppDatabase;

// A rule a re-apply could not decide on some segments, as the user reads it.
struct UndecidedRule {
    ProjectRule rule;
    std::vector<RuleCondition> conditions;
    std::string projectName;
    int segments = 0;
    // Of `segments`, those left with no project; the others kept theirs.
    int withoutProject = 0;
    // Of `segments`, those whose text is too long for the pattern to search whole; the others
    // took it too long.
    int tooLong = 0;
    bool operator==(const UndecidedRule&) const = default;
};

// Those of a re-apply's outcome, read in the caller's read; a rule or project gone since is
// left out.
std::vector<UndecidedRule> undecidedRules(db::Connection& db,
                                          const std::vector<RuleSet::Undecided>& undecided);

// What the end of a re-apply says of them, a paragraph for each: which rule, on how many
// segments and why, and how many of those kept their projects and how many were left with
// none. Empty for none.
QString undecidedNotice(const std::vector<UndecidedRule>& rules);
// The same for a re-apply's outcome, read on the calling thread: not for the GUI thread.
QString undecidedNotice(AppDatabase& database, const std::vector<RuleSet::Undecided>& undecided);

}  // namespace kelto
