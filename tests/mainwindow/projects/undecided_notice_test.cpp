#include <gtest/gtest.h>

#include "mainwindow/projects/undecided_notice.h"

namespace kelto {
namespace {

UndecidedRule runaway(int segments, int withoutProject, int tooLong) {
    ProjectRule rule;
    rule.id = "slow";
    RuleCondition condition;
    condition.ruleID = rule.id;
    condition.field = RuleField::windowTitle;
    condition.op = RuleOperator::matchesRegex;
    condition.value = "(.|.)+x";
    return {rule, {condition}, "Runaway", segments, withoutProject, tooLong};
}

// What the end of a re-apply says of a rule it could not decide: on how many segments and why
// (the pattern ran out of steps, the text is too long to search whole, or both), and how many
// kept their projects and how many were left with none.
TEST(UndecidedNotice, SaysWhyAndWhatBecameOfTheSegments) {
    const std::string rule =
        "The rule \u201CWindow title matches pattern \u2068(.|.)+x\u2069\u201D "
        "of \u201C\u2068Runaway\u2069\u201D could not be decided on ";
    struct Case {
        int segments;
        int withoutProject;
        int tooLong;
        std::string said;
    };
    const Case cases[] = {
        {3, 0, 0,
         "3 segments: its pattern takes too long on them. Those segments kept their projects."},
        {1, 0, 0, "1 segment: its pattern takes too long on it. That segment kept its project."},
        {2, 2, 0,
         "2 segments: its pattern takes too long on them. Those segments were left with no "
         "project: the rule that gave them theirs no longer applies to them."},
        {5, 2, 0,
         "5 segments: its pattern takes too long on them. 3 of them kept their projects; 2 were "
         "left with no project, as the rule that gave them theirs no longer applies to them."},
        {4, 1, 4,
         "4 segments: their text is too long for the pattern to search whole. 3 of them kept "
         "their projects; 1 was left with no project, as the rule that gave it its project no "
         "longer applies to it."},
        {1, 1, 1,
         "1 segment: its text is too long for the pattern to search whole. That segment was left "
         "with no project: the rule that gave it its project no longer applies to it."},
        {5, 0, 2,
         "5 segments: its pattern takes too long on 3 of them, and 2 have a text too long for it "
         "to search whole. Those segments kept their projects."},
        {2, 1, 1,
         "2 segments: its pattern takes too long on 1 of them, and 1 has a text too long for it "
         "to search whole. 1 of them kept its project; 1 was left with no project, as the rule "
         "that gave it its project no longer applies to it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        EXPECT_EQ(undecidedNotice({runaway(c.segments, c.withoutProject, c.tooLong)}).toStdString(),
                  rule + c.said);
    }
}

}  // namespace
}  // namespace kelto
