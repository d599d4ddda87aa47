#pragma once

#include <QString>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/project_rule.h"
#include "core/rule_condition.h"

// The words a user reads and picks from for rules: field and operator titles, the fields in
// picker order, the operators each field offers, example values, and a rule read as one line.
namespace kelto::RulePresentation {

// The field picker's order.
inline constexpr std::array<RuleField, 7> editableFields = {
    RuleField::path,   RuleField::folderRoot,  RuleField::domain,
    RuleField::url,    RuleField::app,         RuleField::windowTitle,
    RuleField::calendarEventTitle,
};

QString title(RuleField field);
// "is under" reads by field: "is inside" for paths and folders, "is or is under" for websites,
// "starts with" elsewhere.
QString title(RuleOperator op, RuleField field);
// What the field offers, in the order shown; the first is the one a condition falls back to.
const std::vector<RuleOperator>& operators(RuleField field);
// An example value for an empty value box; not localized.
QString placeholder(RuleField field);

// How stored values appear in a summary.
enum class Values {
    // Exactly as stored.
    asStored,
    // Each in a first-strong isolate, for display beside our own words.
    isolated,
};

// The rule as one line: its conditions in the given order, joined by " and " (match all) or
// " or " (match any), a negated one as "not (…)". App conditions show the app's name when
// `appNames` knows the identifier. No conditions reads "No conditions".
QString summary(const ProjectRule& rule, const std::vector<RuleCondition>& conditions,
                const std::map<std::string, std::string>& appNames,
                Values values = Values::asStored);

}  // namespace kelto::RulePresentation
