#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "core/rule_set.h"

namespace kelto {

// The editable form of one condition of a rule in the editor: what the rows edit and the
// preview is keyed on. A draft is known by its id.
struct DraftCondition {
    std::string id;
    RuleField field = RuleField::path;
    RuleOperator op = RuleOperator::isUnder;
    std::string value;
    bool negate = false;
    Date createdAt;

    // A new condition: a fresh id, "is under" a path, no value.
    static DraftCondition make(Date now);
    static DraftCondition from(const RuleCondition& condition);

    bool operator==(const DraftCondition&) const = default;
};

// The drafts a rule starts its editing with: its conditions in order, or one new draft.
std::vector<DraftCondition> startingDrafts(const std::vector<RuleCondition>& conditions, Date now);

// A value as it is stored: without spaces and tabs at either end (line breaks kept).
std::string storedValue(const std::string& value);

// The pattern a draft's check is for: its value as stored, when the operator is "matches
// pattern" and the value is not blank.
std::optional<std::string> checkedPattern(const DraftCondition& draft);

// A pattern draft's newest check (compiling can take long, so it is made off the GUI thread):
// of its pattern as it stands, or of an earlier one while the check of the newest runs.
struct PatternNote {
    std::string pattern;
    RuleSet::PatternCheck check;
    bool operator==(const PatternNote&) const = default;
};
// By draft id.
using PatternNotes = std::map<std::string, PatternNote>;

// Whether the rule can be saved: at least one draft, each with a non-blank stored value, and a
// pattern whose check of its stored form is in and found it compiles.
bool isValid(const std::vector<DraftCondition>& drafts, const PatternNotes& notes = {});

// The drafts as the rule's conditions, in order, values as stored.
std::vector<RuleCondition> ruleConditions(const ProjectRule& rule,
                                          const std::vector<DraftCondition>& drafts);

// The rule handed back on save: only its match mode is the editor's.
ProjectRule savedRule(ProjectRule rule, RuleMatchMode matchMode);

// The draft looking at another field: an operator the field does not offer becomes its first
// one, and a switch to or from the app field clears the value (an app id is no path, a path no
// app id). The negation stays.
DraftCondition withField(DraftCondition draft, RuleField field);

// Removing a draft: every draft with that id goes, the others keep their order.
std::vector<DraftCondition> removingDraft(std::vector<DraftCondition> drafts,
                                          const std::string& id);

}  // namespace kelto
