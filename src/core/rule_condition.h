/*
 * Declares a rule's condition record, its field and operator enums, and the text each enum value
 * has when coded; fields() pairs each coded name with a member and appends the sync fields shared
 * by synced records.
 */
#pragma once

#include <string>
#include <tuple>

#include "core/date.h"
#include "core/record_coding.h"

namespace kelto {

enum class RuleField { app, path, folderRoot, url, domain, windowTitle, calendarEventTitle };

template <>
struct EnumTexts<RuleField> {
    // One text per enumerator, in the enum's order; the rule set sizes its per-field arrays by
    // this count.
    static constexpr std::array<std::string_view, 7> values{
        "app", "path", "folder_root", "url", "domain", "window_title", "calendar_event_title"};
};

enum class RuleOperator { equals, contains, startsWith, endsWith, matchesRegex, isUnder };

template <>
struct EnumTexts<RuleOperator> {
    static constexpr std::array<std::string_view, 6> values{
        "equals", "contains", "starts_with", "ends_with", "matches_regex", "is_under"};
};

// One test of a rule. (`op` is the condition's operator: `operator` is a C++ keyword.)
struct RuleCondition {
    static constexpr std::string_view syncTableName = "project_rule_condition";

    std::string id;
    std::string ruleID;
    RuleField field = RuleField::app;
    RuleOperator op = RuleOperator::equals;
    std::string value;
    bool negate = false;
    std::string deviceID;
    Date createdAt;
    std::string updatedHLC;
    bool deleted = false;

    static constexpr auto fields() {
        using S = RuleCondition;
        // The coded names differ from some members: ruleID is coded as "ruleId" and op as
        // "operator".
        return std::tuple_cat(
            std::tuple{coding::field("id", &S::id), coding::field("ruleId", &S::ruleID),
                       coding::field("field", &S::field), coding::field("operator", &S::op),
                       coding::field("value", &S::value), coding::field("negate", &S::negate)},
            coding::syncFields<S>());
    }

    // There is no content to erase: the body is empty.
    void eraseContent() {}
    bool operator==(const RuleCondition&) const = default;
};

}  // namespace kelto
