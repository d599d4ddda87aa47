/*
 * Turns a rule's stored conditions into editable drafts and back, and decides whether the drafts
 * can be saved. Each helper takes its input by value or const reference and returns a new value,
 * so the editor model builds its next state from copies. Drafts start from startingDrafts, change
 * through withField and removingDraft, are judged by isValid against the pattern notes the model
 * collects, and are written back by ruleConditions. storedValue is the one trimming rule that
 * validation, pattern checks and storing all share.
 */
#include "mainwindow/projects/rule_draft.h"

#include <algorithm>

#include "core/uuid_v7.h"
#include "mainwindow/projects/rule_presentation.h"
#include "core/text.h"

namespace kelto {

// Members not named here keep their defaults from the header: the path field, the "is under"
// operator and no negation.
DraftCondition DraftCondition::make(Date now) {
    return {.id = KeltoID::make(now), .value = {}, .createdAt = now};
}

// The condition's rule id is not carried over; ruleConditions sets it again from the rule being
// saved.
DraftCondition DraftCondition::from(const RuleCondition& condition) {
    return {.id = condition.id,
            .field = condition.field,
            .op = condition.op,
            .value = condition.value,
            .negate = condition.negate,
            .createdAt = condition.createdAt};
}

std::vector<DraftCondition> startingDrafts(const std::vector<RuleCondition>& conditions, Date now) {
    std::vector<DraftCondition> drafts;
    for (const auto& condition : conditions) drafts.push_back(DraftCondition::from(condition));
    // An empty rule still opens with one row, which removeCondition then never lets the user
    // remove.
    if (drafts.empty()) drafts.push_back(DraftCondition::make(now));
    return drafts;
}

std::string storedValue(const std::string& value) {
    return text::trimmingWhitespace(value);
}

std::optional<std::string> checkedPattern(const DraftCondition& draft) {
    if (draft.op != RuleOperator::matchesRegex) return std::nullopt;
    // The stored text is what the rule engine compiles: "abc\ " trimmed is "abc\", which does
    // not compile, so it must not pass as typed.
    std::string pattern = storedValue(draft.value);
    // A blank pattern gets no check; isValid already rejects it for its empty stored value.
    if (pattern.empty()) return std::nullopt;
    return pattern;
}

bool isValid(const std::vector<DraftCondition>& drafts, const PatternNotes& notes) {
    if (drafts.empty()) return false;
    return std::ranges::all_of(drafts, [&](const DraftCondition& draft) {
        // A value of only spaces or tabs stores as empty, so such a draft blocks saving.
        if (storedValue(draft.value).empty()) return false;
        auto pattern = checkedPattern(draft);
        if (!pattern) return true;
        auto note = notes.find(draft.id);
        // A note for an older pattern blocks saving: after typing "a(" and then "a(b)", the note
        // still holds "a(" until the new check arrives.
        return note != notes.end() && note->second.pattern == *pattern && !note->second.check.error;
    });
}

std::vector<RuleCondition> ruleConditions(const ProjectRule& rule,
                                          const std::vector<DraftCondition>& drafts) {
    std::vector<RuleCondition> conditions;
    conditions.reserve(drafts.size());
    for (const auto& draft : drafts) {
        RuleCondition condition;
        condition.id = draft.id;
        // Drafts carry no rule id, so every condition takes the id of the rule being saved.
        condition.ruleID = rule.id;
        condition.field = draft.field;
        condition.op = draft.op;
        condition.value = storedValue(draft.value);
        condition.negate = draft.negate;
        condition.createdAt = draft.createdAt;
        conditions.push_back(std::move(condition));
    }
    return conditions;
}

ProjectRule savedRule(ProjectRule rule, RuleMatchMode matchMode) {
    rule.matchMode = matchMode;
    return rule;
}

DraftCondition withField(DraftCondition draft, RuleField field) {
    RuleField old = draft.field;
    draft.field = field;
    const auto& offered = RulePresentation::operators(field);
    if (std::ranges::find(offered, draft.op) == offered.end()) draft.op = offered.front();
    // Between two fields that are both not the app field, the value stays as typed.
    if ((old == RuleField::app) != (field == RuleField::app)) draft.value.clear();
    return draft;
}

std::vector<DraftCondition> removingDraft(std::vector<DraftCondition> drafts,
                                          const std::string& id) {
    // An id that no draft has leaves the list unchanged.
    std::erase_if(drafts, [&](const DraftCondition& draft) { return draft.id == id; });
    return drafts;
}

}  // namespace kelto
