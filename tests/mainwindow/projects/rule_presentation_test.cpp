/*
 * Checks how RulePresentation turns a rule and its conditions into one line of text, and which
 * fields and operators the rule editor offers. Small helpers build a condition, a rule with only
 * its match mode set, and a summary call with an optional map from app id to name. Each condition
 * reads as field title, operator title and value. A negated condition is wrapped in "not (...)".
 * Conditions are joined by " and " or " or " according to the match mode. The last two tests fix
 * the picker's field order and each field's operator list exactly.
 */
#include "mainwindow/projects/rule_presentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kelto {
namespace {

// Sets only field, operator, value and negation; every other member of the condition keeps its
// default value.
RuleCondition condition(RuleField field, RuleOperator op, std::string value, bool negate = false) {
    RuleCondition c;
    c.field = field;
    c.op = op;
    c.value = std::move(value);
    c.negate = negate;
    return c;
}

// Sets only the match mode, which is the one member of the rule that these summaries vary.
ProjectRule rule(RuleMatchMode mode) {
    ProjectRule r;
    r.matchMode = mode;
    return r;
}

// appNames defaults to empty, so an app condition built through this helper shows its raw id
// unless a map is passed.
QString summary(RuleMatchMode mode, const std::vector<RuleCondition>& conditions,
                const std::map<std::string, std::string>& appNames = {}) {
    return RulePresentation::summary(rule(mode), conditions, appNames);
}

TEST(RulePresentation, ReadsThePartsExampleByteForByte) {
    // Mode any puts " or " between the two conditions, and the negated title condition is wrapped
    // whole in "not (...)".
    const auto text = summary(RuleMatchMode::any,
                              {condition(RuleField::path, RuleOperator::isUnder, "~/Code/acme"),
                               condition(RuleField::windowTitle, RuleOperator::contains, "Acme",
                                         true)});
    EXPECT_EQ(text.toStdString(),
              "File or folder is inside ~/Code/acme or not (Window title contains Acme)");
}

// Every field with every operator, the one condition of a rule: field title, operator title
// for that field, value. "is under" is the one operator whose words depend on the field.
TEST(RulePresentation, NamesEveryFieldWithEveryOperator) {
    // The expected title of each field, exactly as it appears at the start of a summary.
    const std::vector<std::pair<RuleField, std::string>> fields = {
        {RuleField::app, "App"},
        {RuleField::path, "File or folder"},
        {RuleField::folderRoot, "Project folder"},
        {RuleField::url, "Web address"},
        {RuleField::domain, "Website"},
        {RuleField::windowTitle, "Window title"},
        {RuleField::calendarEventTitle, "Calendar event"},
    };
    const std::vector<std::pair<RuleOperator, std::string>> operators = {
        {RuleOperator::equals, "is"},
        {RuleOperator::contains, "contains"},
        {RuleOperator::startsWith, "starts with"},
        {RuleOperator::endsWith, "ends with"},
        {RuleOperator::matchesRegex, "matches pattern"},
    };
    // The isUnder wording for each field; every field other than path, folderRoot and domain reads
    // as "starts with".
    auto isUnder = [](RuleField f) -> std::string {
        if (f == RuleField::path || f == RuleField::folderRoot) return "is inside";
        if (f == RuleField::domain) return "is or is under";
        return "starts with";
    };
    // Each field is tried with the five shared operators plus isUnder, so 7 fields give 42 cases.
    for (const auto& [field, fieldTitle] : fields) {
        auto all = operators;
        all.emplace_back(RuleOperator::isUnder, isUnder(field));
        for (const auto& [op, opTitle] : all) {
            // Names the field and operator in any failure message, because the same assertion runs
            // 42 times.
            SCOPED_TRACE(fieldTitle + " / " + opTitle);
            // A single condition under mode all has no joining word, so the text is exactly field,
            // operator, "v", e.g. "Website is or is under v".
            EXPECT_EQ(summary(RuleMatchMode::all, {condition(field, op, "v")}).toStdString(),
                      fieldTitle + " " + opTitle + " v");
        }
    }
}

TEST(RulePresentation, JoinsConditionsByMatchMode) {
    struct Case {
        RuleMatchMode mode;
        std::vector<RuleCondition> conditions;
        std::string expected;
    };
    const auto title = [](std::string v, bool negate = false) {
        return condition(RuleField::windowTitle, RuleOperator::contains, std::move(v), negate);
    };
    // An empty list reads "No conditions" under either mode, and three conditions under all take
    // two " and " joins.
    const std::vector<Case> cases = {
        {RuleMatchMode::all, {}, "No conditions"},
        {RuleMatchMode::any, {}, "No conditions"},
        {RuleMatchMode::any, {title("a")}, "Window title contains a"},
        {RuleMatchMode::all,
         {title("a"), title("b"), title("c")},
         "Window title contains a and Window title contains b and Window title contains c"},
        {RuleMatchMode::all, {title("a", true)}, "not (Window title contains a)"},
        // An empty value leaves the space after the operator.
        {RuleMatchMode::all, {title("")}, "Window title contains "},
        // Stored values are never quoted, trimmed or shortened.
        {RuleMatchMode::all, {title("  (x) or y  ")}, "Window title contains   (x) or y  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summary(c.mode, c.conditions).toStdString(), c.expected);
    }
}

// The names map is used only for app conditions: a known id becomes its name, an unknown id or an
// empty map leaves the id as it is, and a window title with the same text stays as written.
TEST(RulePresentation, NamesAppsOnlyInAppConditions) {
    const std::map<std::string, std::string> names = {{"org.example.Mail", "Mail"}};
    struct Case {
        RuleCondition condition;
        std::map<std::string, std::string> names;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {condition(RuleField::app, RuleOperator::equals, "org.example.Mail"), names, "App is Mail"},
        {condition(RuleField::app, RuleOperator::equals, "org.example.Other"), names,
         "App is org.example.Other"},
        {condition(RuleField::app, RuleOperator::equals, "org.example.Mail"), {},
         "App is org.example.Mail"},
        {condition(RuleField::windowTitle, RuleOperator::equals, "org.example.Mail"), names,
         "Window title is org.example.Mail"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summary(RuleMatchMode::all, {c.condition}, c.names).toStdString(), c.expected);
    }
}

// Two hundred conditions whose values hold line breaks, emoji and right-to-left text: every
// value comes through whole, in order, with one separator between each two.
TEST(RulePresentation, ReadsLongRulesWithAnyValues) {
    // Builds the expected text alongside the conditions: " or " goes before every value but the
    // first, so 200 values give 199 separators.
    std::vector<RuleCondition> conditions;
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        // The emoji takes a surrogate pair inside QString, so the trip back through toStdString
        // must keep it whole for the comparison to pass.
        const std::string value = "line " + std::to_string(i) + "\nnext \U0001F600 \u05D0";
        conditions.push_back(condition(RuleField::windowTitle, RuleOperator::contains, value));
        if (i > 0) expected += " or ";
        expected += "Window title contains " + value;
    }
    EXPECT_EQ(summary(RuleMatchMode::any, conditions).toStdString(), expected);

    // For display, each value sits in its own isolate so it cannot reorder our words.
    const auto shown = RulePresentation::summary(
        rule(RuleMatchMode::all),
        {condition(RuleField::path, RuleOperator::isUnder, "\u202Egpj.exe")}, {},
        RulePresentation::Values::isolated);
    // Values::isolated brackets each value: the plain words come first, then the
    // first-strong-isolate mark, and the text ends with the closing mark 0x2069.
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("File or folder is inside \u2068")));
    EXPECT_TRUE(shown.endsWith(QChar(0x2069)));
}

TEST(RulePresentation, OffersOperatorsPerField) {
    using O = RuleOperator;
    // app offers exactly one operator, and domain's four come in a fixed order that begins with
    // isUnder.
    EXPECT_EQ(RulePresentation::operators(RuleField::app), std::vector<O>{O::equals});
    EXPECT_EQ(RulePresentation::operators(RuleField::domain),
              (std::vector<O>{O::isUnder, O::equals, O::endsWith, O::contains}));
    EXPECT_EQ(RulePresentation::operators(RuleField::url).front(), O::contains);
    // For every editable field: at least four operators unless it is app, no operator listed
    // twice, and a non-empty placeholder.
    for (RuleField field : RulePresentation::editableFields) {
        const auto& ops = RulePresentation::operators(field);
        if (field != RuleField::app) {
            EXPECT_GE(ops.size(), 4u);
        }
        // Copying into a std::set drops duplicates, so equal sizes mean each operator appears
        // once.
        EXPECT_EQ(std::set<O>(ops.begin(), ops.end()).size(), ops.size());
        EXPECT_FALSE(RulePresentation::placeholder(field).isEmpty());
    }
    // The picker holds every field once.
    const std::set<RuleField> fields(RulePresentation::editableFields.begin(),
                                     RulePresentation::editableFields.end());
    // Seven distinct fields, the same seven as in NamesEveryFieldWithEveryOperator, with path
    // first.
    EXPECT_EQ(fields.size(), 7u);
    EXPECT_EQ(RulePresentation::editableFields.front(), RuleField::path);
}

// The picker's field order and each field's operators, whole and in the order shown: the first
// is what a condition falls back to when its field changes.
TEST(RulePresentation, TheFieldOrderAndEachFieldsOperatorsInOrder) {
    using F = RuleField;
    using O = RuleOperator;
    // Compares the whole sequence rather than set membership, so swapping two fields fails here.
    EXPECT_EQ(std::vector<F>(RulePresentation::editableFields.begin(),
                             RulePresentation::editableFields.end()),
              (std::vector<F>{F::path, F::folderRoot, F::domain, F::url, F::app, F::windowTitle,
                              F::calendarEventTitle}));
    // path and folderRoot share one list, and windowTitle and calendarEventTitle share another.
    const std::vector<O> paths = {O::isUnder, O::equals, O::contains, O::matchesRegex};
    const std::vector<O> titles = {O::contains, O::equals, O::startsWith, O::endsWith,
                                   O::matchesRegex};
    const std::pair<F, std::vector<O>> cases[] = {
        {F::app, {O::equals}},
        {F::path, paths},
        {F::folderRoot, paths},
        {F::url, {O::contains, O::startsWith, O::equals, O::matchesRegex}},
        {F::domain, {O::isUnder, O::equals, O::endsWith, O::contains}},
        {F::windowTitle, titles},
        {F::calendarEventTitle, titles},
    };
    for (const auto& [field, expected] : cases) {
        // Streams the field's title into the failure message so a failing case names its field.
        EXPECT_EQ(RulePresentation::operators(field), expected)
            << RulePresentation::title(field).toStdString();
    }
}

}  // namespace
}  // namespace kelto
