/*
 * Tests the pure helpers behind the rule editor. Draft values are trimmed to their stored form. A
 * pattern draft is valid only when its note, keyed by draft id, holds the check of that exact
 * trimmed pattern. Drafts become stored conditions in order, and switching a draft's field decides
 * which operator and value survive.
 */
#include <gtest/gtest.h>

#include "mainwindow/projects/rule_draft.h"

namespace kelto {
namespace {

// Every draft made here has the id "d", so tests needing distinct drafts set `id` afterwards.
DraftCondition draft(std::string value, RuleOperator op = RuleOperator::contains) {
    return {.id = "d",
            .field = RuleField::windowTitle,
            .op = op,
            .value = std::move(value),
            .createdAt = {}};
}

// Each pattern draft's check, made as the editor makes it (on the pool).
PatternNotes checked(const std::vector<DraftCondition>& drafts) {
    PatternNotes notes;
    for (const auto& d : drafts) {
        // `checkedPattern` gives a value only for a regex draft with a non-blank trimmed value, so
        // plain-text drafts get no note.
        if (auto pattern = checkedPattern(d)) notes[d.id] = {*pattern, RuleSet::checkPattern(*pattern)};
    }
    return notes;
}

// Blank means blank after trimming, which also takes no-break and ideographic spaces but not a
// line break. One blank draft fails the whole set, and so does an empty set.
TEST(RuleDraft, ValidityTestsTheValueAsItWillBeStored) {
    struct Case {
        const char* name;
        std::vector<DraftCondition> drafts;
        bool valid;
    } cases[] = {
        {"no drafts", {}, false},
        {"empty", {draft("")}, false},
        {"spaces and tabs", {draft(" \t ")}, false},
        {"no-break space", {draft("\u00A0")}, false},
        {"ideographic space", {draft("\u3000")}, false},
        // A line break is not trimmed: the stored value is a line break.
        {"line break", {draft("\n")}, true},
        {"text", {draft(" acme ")}, true},
        {"one blank among valid", {draft("acme"), draft(" ")}, false},
        {"open parenthesis", {draft("(", RuleOperator::matchesRegex)}, false},
        {"parenthesis as plain text", {draft("(", RuleOperator::contains)}, true},
        // Valid only with its trailing space, which storing removes.
        {"escape before a trimmed space", {draft("abc\\ ", RuleOperator::matchesRegex)}, false},
        {"pattern", {draft(" ^a.*b$ ", RuleOperator::matchesRegex)}, true},
        {"pattern too long", {draft(std::string(1001, 'a'), RuleOperator::matchesRegex)}, false},
        // Slow only on long titles: it may be saved, with its warning.
        {"slow pattern", {draft("(.|.)+x", RuleOperator::matchesRegex)}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(isValid(c.drafts, checked(c.drafts)), c.valid) << c.name;
}

TEST(RuleDraft, APatternIsValidOnlyOnceTheCheckOfItsStoredFormIsIn) {
    const DraftCondition pattern = draft(" ^a.*b$ ", RuleOperator::matchesRegex);
    // The pattern comes back trimmed, and it is this form that the note must carry.
    EXPECT_EQ(checkedPattern(pattern), "^a.*b$");
    EXPECT_EQ(checkedPattern(draft(" ", RuleOperator::matchesRegex)), std::nullopt);
    EXPECT_EQ(checkedPattern(draft("(", RuleOperator::contains)), std::nullopt);
    // With no note at all the pattern counts as unchecked, so it cannot be saved yet.
    EXPECT_FALSE(isValid({pattern}, {}));
    // The id matches, but the note is for another pattern, so it is stale.
    EXPECT_FALSE(isValid({pattern}, {{"d", {"^a.*", {}}}}));  // of an earlier pattern
    EXPECT_TRUE(isValid({pattern}, {{"d", {"^a.*b$", {}}}}));
}

// Each condition takes the rule's id, plus the draft's id, negate and createdAt. Only spaces, tabs
// and no-break spaces are trimmed from the value.
TEST(RuleDraft, ConditionsCarryTheRuleAndTheTrimmedValuesInOrder) {
    ProjectRule rule;
    rule.id = "rule";
    auto first = draft(" \t~/Code/acme\u00A0", RuleOperator::isUnder);
    first.id = "a";
    first.negate = true;
    first.createdAt = dateFromSecondsSince1970(100);
    auto second = draft("line\n");
    second.id = "b";
    auto conditions = ruleConditions(rule, {first, second});
    ASSERT_EQ(conditions.size(), 2u);
    EXPECT_EQ(conditions[0].id, "a");
    EXPECT_EQ(conditions[0].ruleID, "rule");
    EXPECT_EQ(conditions[0].value, "~/Code/acme");
    EXPECT_TRUE(conditions[0].negate);
    EXPECT_EQ(conditions[0].createdAt, dateFromSecondsSince1970(100));
    EXPECT_EQ(conditions[1].value, "line\n");
    // Fields that a draft does not carry come out empty or false.
    EXPECT_EQ(conditions[1].deviceID, "");
    EXPECT_FALSE(conditions[1].deleted);
}

TEST(RuleDraft, ANewRuleStartsWithOneEmptyPathDraftAndStoredConditionsKeepTheirIds) {
    Date now = dateFromSecondsSince1970(1'700'000'000);
    // An empty stored list yields one fresh draft stamped with `now`, with a generated id.
    auto fresh = startingDrafts({}, now);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].field, RuleField::path);
    EXPECT_EQ(fresh[0].op, RuleOperator::isUnder);
    EXPECT_EQ(fresh[0].value, "");
    EXPECT_FALSE(fresh[0].id.empty());
    // This is invalid because its value is blank, before any pattern note matters.
    EXPECT_FALSE(isValid(fresh));

    RuleCondition stored;
    stored.id = "kept";
    stored.field = RuleField::domain;
    stored.op = RuleOperator::equals;
    stored.value = "example.com";
    auto drafts = startingDrafts({stored}, now);
    ASSERT_EQ(drafts.size(), 1u);
    // A stored condition maps through `DraftCondition::from`, keeping its id, so a save updates it
    // rather than adding one.
    EXPECT_EQ(drafts[0], DraftCondition::from(stored));
}

TEST(RuleDraft, SavingChangesOnlyTheMatchModeAndRemovingKeepsTheOthersInOrder) {
    ProjectRule rule;
    rule.id = "r";
    rule.priority = 2.5;
    rule.enabled = false;
    rule.matchMode = RuleMatchMode::all;
    ProjectRule saved = savedRule(rule, RuleMatchMode::any);
    EXPECT_EQ(saved.matchMode, RuleMatchMode::any);
    // Setting the mode back and comparing the whole rule proves that no other field changed.
    saved.matchMode = RuleMatchMode::all;
    EXPECT_EQ(saved, rule);

    auto a = draft("a"), b = draft("b"), c = draft("c");
    a.id = "a";
    b.id = "b";
    c.id = "c";
    // Removal is by id, and the remaining drafts keep their relative order.
    EXPECT_EQ(removingDraft({a, b, c}, "b"), (std::vector<DraftCondition>{a, c}));
}

// When the new field offers the current operator, it is kept; otherwise it is replaced by the
// field's default. The value survives among path, domain, url and folder root, but is cleared on
// switches involving app or window title. Negate is always carried.
TEST(RuleDraft, SwitchingTheFieldKeepsWhatTheNewFieldCanUse) {
    DraftCondition path{.id = {},
                        .field = RuleField::path,
                        .op = RuleOperator::isUnder,
                        .value = "~/Code/acme",
                        .negate = true,
                        .createdAt = {}};
    DraftCondition app{.id = {},
                       .field = RuleField::app,
                       .op = RuleOperator::equals,
                       .value = "com.a",
                       .createdAt = {}};
    // A stored condition can carry an operator its field does not offer.
    DraftCondition odd{.id = {},
                       .field = RuleField::app,
                       .op = RuleOperator::isUnder,
                       .value = "com.a",
                       .createdAt = {}};
    struct Case {
        const char* name;
        DraftCondition from;
        RuleField to;
        RuleOperator op;
        std::string value;
    } cases[] = {
        {"path to domain", path, RuleField::domain, RuleOperator::isUnder, "~/Code/acme"},
        {"path to url", path, RuleField::url, RuleOperator::contains, "~/Code/acme"},
        {"path to folder root", path, RuleField::folderRoot, RuleOperator::isUnder, "~/Code/acme"},
        {"path to app", path, RuleField::app, RuleOperator::equals, ""},
        {"app to window title", app, RuleField::windowTitle, RuleOperator::equals, ""},
        {"same field", path, RuleField::path, RuleOperator::isUnder, "~/Code/acme"},
        {"same field, operator not offered", odd, RuleField::app, RuleOperator::equals, "com.a"},
    };
    for (const auto& c : cases) {
        DraftCondition switched = withField(c.from, c.to);
        EXPECT_EQ(switched.field, c.to) << c.name;
        EXPECT_EQ(switched.op, c.op) << c.name;
        EXPECT_EQ(switched.value, c.value) << c.name;
        EXPECT_EQ(switched.negate, c.from.negate) << c.name;
    }
}

}  // namespace
}  // namespace kelto
