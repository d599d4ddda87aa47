#include <gtest/gtest.h>

#include "core/regular_expression_budget.h"
#include "mainwindow/projects/rule_preview.h"

namespace kelto {
namespace {

RuleCondition appIs(std::string app) {
    RuleCondition c;
    c.field = RuleField::app;
    c.op = RuleOperator::equals;
    c.value = std::move(app);
    return c;
}

RuleCondition titleMatches(std::string pattern) {
    RuleCondition c;
    c.field = RuleField::windowTitle;
    c.op = RuleOperator::matchesRegex;
    c.value = std::move(pattern);
    return c;
}

PreviewSegment segment(std::string app, double seconds,
                       std::optional<std::string> projectID = std::nullopt) {
    return {.subject = {.appID = std::move(app)}, .seconds = seconds, .projectID = projectID};
}

PreviewSegment labelled(double seconds, std::optional<std::string> value,
                        std::optional<std::string> title, std::string app = "com.a") {
    PreviewSegment s = segment(std::move(app), seconds);
    s.subject.contextValue = std::move(value);
    s.subject.windowTitle = std::move(title);
    return s;
}

TEST(RulePreview, CountsTimeAndOtherProjectsOfTheMatchedSegments) {
    ProjectRule rule;
    auto mine = segment("com.a", 60, "p");
    auto other = segment("com.a", 30, "q");
    auto none = segment("com.a", 30);
    auto unmatched = segment("com.b", 500, "q");

    auto preview = computeRulePreview(rule, {appIs("com.a")}, {mine, other, none, unmatched}, "p");
    EXPECT_EQ(preview.matchCount, 3);
    EXPECT_EQ(preview.seconds, 120);
    EXPECT_EQ(preview.elsewhere, 1);
    EXPECT_EQ(RulePreviewText::mainLine(preview), "Matches 3 segments, 2m, in the last 30 days.");
    EXPECT_EQ(RulePreviewText::elsewhereLine(preview),
              "1 of these is currently in another project. Rules higher in the order, and manual "
              "assignments, still take precedence.");

    mine.projectID = std::nullopt;
    other.projectID = "p";
    auto home = computeRulePreview(rule, {appIs("com.a")}, {mine, other}, "p");
    EXPECT_EQ(home.elsewhere, 0);
    EXPECT_EQ(RulePreviewText::elsewhereLine(home), std::nullopt);
}

TEST(RulePreview, BlankConditionsOrNoSegmentsMatchNothing) {
    ProjectRule rule;
    auto s = segment("com.a", 60);
    for (const auto& conditions :
         {std::vector<RuleCondition>{}, std::vector<RuleCondition>{appIs("")}}) {
        EXPECT_EQ(computeRulePreview(rule, conditions, {s}, "p"), RulePreview{});
    }
    auto nothing = computeRulePreview(rule, {appIs("com.a")}, {}, "p");
    EXPECT_EQ(nothing, RulePreview{});
    EXPECT_EQ(RulePreviewText::mainLine(nothing), "Matches nothing in the last 30 days.");
}

// Asked at every segment: a slow pattern spends tens of milliseconds on one, so a run replaced
// or closed stops at the next.
TEST(RulePreview, AnAbandonedScanStopsAtTheNextSegment) {
    ProjectRule rule;
    const std::vector<PreviewSegment> segments(5000, segment("com.a", 1));
    int asked = 0;
    auto stopped = computeRulePreview(rule, {appIs("com.a")}, segments, "p",
                                      [&asked] { return ++asked > 3; });
    EXPECT_EQ(stopped.matchCount, 3);
    EXPECT_EQ(asked, 4);
    auto wanted = computeRulePreview(rule, {appIs("com.a")}, segments, "p", [] { return false; });
    EXPECT_EQ(wanted.matchCount, 5000);
}

// A pattern that runs out of time on one segment is set aside for the rest of the run rather
// than taking its whole time on every long title, and the preview says so.
TEST(RulePreview, APatternThatRunsAwayIsSetAsideAndNamed) {
    ProjectRule rule;
    const RuleCondition pattern = titleMatches("(.|.)+x");
    std::vector<PreviewSegment> segments{labelled(60, std::nullopt, "ax")};
    segments.insert(segments.end(), 100, labelled(1, std::nullopt, "x" + std::string(5000, 'a')));
    segments.push_back(labelled(60, std::nullopt, "bx"));
    const auto started = SearchClock::system().threadTime();
    auto preview = computeRulePreview(rule, {pattern}, segments, "p");
    EXPECT_EQ(preview.matchCount, 1);
    EXPECT_EQ(preview.setAside, std::vector<std::string>{"(.|.)+x"});
    EXPECT_EQ(preview.undecided, 101);
    // A hang guard on the thread's own time: a hundred whole searches take 3.5 s of it.
    EXPECT_LT(SearchClock::system().threadTime() - started, std::chrono::seconds(2));
    EXPECT_TRUE(computeRulePreview(rule, {appIs("com.a")}, segments, "p").setAside.empty());
}

// A title too long for a pattern with back-references to search whole, where its start does
// not settle it: the preview says how many it could not decide, and decides the rest.
TEST(RulePreview, SegmentsThePatternCouldNotDecideAreCountedAndSaid) {
    ProjectRule rule;
    const RuleCondition pattern = titleMatches("\\b(\\w+)\\s+\\1\\b");
    std::string words;
    for (int i = 0; words.size() < 3000; ++i) words += "w" + std::to_string(i) + " ";
    const std::vector<PreviewSegment> segments{labelled(60, std::nullopt, words + "the the"),
                                               labelled(60, std::nullopt, "the the " + words),
                                               labelled(60, std::nullopt, words.substr(0, 1900) + "the the")};
    const auto preview = computeRulePreview(rule, {pattern}, segments, "p");
    EXPECT_EQ(preview.matchCount, 2);
    EXPECT_EQ(preview.undecided, 1);
    EXPECT_TRUE(preview.setAside.empty());
    EXPECT_EQ(RulePreviewText::undecidedLine(preview),
              "Segments the rule could not decide: 1 (its pattern takes too long on them, or they "
              "are too long for it). They are not counted above.");
    EXPECT_EQ(RulePreviewText::undecidedLine(RulePreview{}), std::nullopt);
}

TEST(RulePreview, ExamplesAreTheFiveLabelsWithMostTime) {
    ProjectRule rule;
    std::vector<PreviewSegment> segments = {
        labelled(10, "ten", "t"),         labelled(60, std::nullopt, "sixty"),
        labelled(20, std::nullopt, std::nullopt, "com.a"),
        labelled(40, "forty", "t"),       labelled(30, "thirty", "t"),
        labelled(5, "five", "t"),         labelled(45, "ten", "t"),
    };
    auto preview = computeRulePreview(rule, {appIs("com.a")}, segments, "p");
    // "ten" adds up to 55; the app id stands in for a segment without value or title.
    EXPECT_EQ(preview.examples,
              (std::vector<std::string>{"sixty", "ten", "forty", "thirty", "com.a"}));
}

TEST(RulePreview, TheCalendarNoteFollowsAnyCalendarCondition) {
    DraftCondition title;
    title.field = RuleField::windowTitle;
    DraftCondition meeting;
    meeting.field = RuleField::calendarEventTitle;
    EXPECT_EQ(RulePreviewText::calendarNote({title}), std::nullopt);
    EXPECT_NE(RulePreviewText::calendarNote({title, meeting}), std::nullopt);
}

}  // namespace
}  // namespace kelto
