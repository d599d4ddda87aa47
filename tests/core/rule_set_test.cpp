#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "core/rule_set.h"
#include "support/busy_threads.h"
#include "support/log_capture.h"
#include "support/scoped_environment.h"
#include "support/starved_clock.h"

namespace kelto {
namespace {

using namespace std::chrono_literals;
using testing::StarvedClock;

Project project(std::string id, std::optional<std::string> parent = std::nullopt,
                bool archived = false, bool deleted = false) {
    Project p;
    p.id = std::move(id);
    p.parentID = std::move(parent);
    p.name = p.id;
    p.archived = archived;
    p.deleted = deleted;
    return p;
}

ProjectRule rule(std::string id, std::string projectID, double priority = 0, double created = 0,
                 RuleMatchMode mode = RuleMatchMode::all) {
    ProjectRule r;
    r.id = std::move(id);
    r.projectID = std::move(projectID);
    r.priority = priority;
    r.createdAt = dateFromSecondsSince1970(created);
    r.matchMode = mode;
    return r;
}

RuleCondition condition(std::string ruleID, RuleField field, RuleOperator op, std::string value,
                        bool negate = false) {
    static int counter = 0;
    RuleCondition c;
    c.id = "c" + std::to_string(++counter);
    c.ruleID = std::move(ruleID);
    c.field = field;
    c.op = op;
    c.value = std::move(value);
    c.negate = negate;
    c.createdAt = dateFromSecondsSince1970(counter);
    return c;
}

RuleSubject titled(std::string title) {
    return RuleSubject{.windowTitle = std::move(title)};
}

std::optional<std::string> matchedRule(const RuleSet& set, const RuleSubject& subject) {
    auto m = set.match(subject);
    return m ? std::optional(m->ruleID) : std::nullopt;
}

class RuleSetTest : public ::testing::Test {
    testing::ScopedEnvironment home_{"HOME", "/Users/dev"};
};

TEST_F(RuleSetTest, OrderIsPriorityThenCreationThenId) {
    std::vector<Project> projects{project("P"), project("Q")};
    auto all = [](const std::string& r) {
        return condition(r, RuleField::windowTitle, RuleOperator::contains, "x");
    };
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<ProjectRule> rules{rule("r-nan", "P", nan),
                                   rule("r-inf", "P", inf),
                                   rule("r-b", "Q", 1, 10),
                                   rule("r-a", "P", 1, 10),
                                   rule("r-early", "Q", 1, 5),
                                   rule("r-low", "Q", -inf),
                                   rule("r-created-nan", "P", -inf, nan)};
    std::vector<RuleCondition> conditions;
    for (const auto& r : rules) conditions.push_back(all(r.id));
    RuleSet set(projects, rules, conditions);

    std::vector<std::string> order;
    for (const auto& r : set.rules()) order.push_back(r.id);
    EXPECT_EQ(order, (std::vector<std::string>{"r-low", "r-created-nan", "r-early", "r-a", "r-b",
                                               "r-inf", "r-nan"}));
    EXPECT_EQ(set.match(titled("x")), (RuleMatch{"Q", "r-low"}));
}

TEST_F(RuleSetTest, InactiveProjectsLoseTheirRulesButKeepManualAssignments) {
    std::vector<Project> projects{
        project("archivedParent", std::nullopt, /*archived=*/true),
        project("child", "archivedParent"),
        project("A", "B"),
        project("B", "A"),
        project("self", "self"),
        project("orphan", "deletedParent"),
        project("deletedParent", std::nullopt, false, /*deleted=*/true),
        project("dup", std::nullopt, /*archived=*/true),
        project("dup"),  // a second row with the same id never replaces the first
    };
    std::vector<ProjectRule> rules;
    std::vector<RuleCondition> conditions;
    for (const auto& p : projects) {
        rules.push_back(rule("rule-" + p.id, p.id));
        conditions.push_back(condition("rule-" + p.id, RuleField::app, RuleOperator::equals, p.id));
    }
    RuleSet set(projects, rules, conditions);

    EXPECT_EQ(set.activeProjectIDs(), (std::unordered_set<std::string>{"orphan"}));
    EXPECT_EQ(set.projectIDs(), (std::unordered_set<std::string>{"archivedParent", "child", "A",
                                                                 "B", "self", "orphan", "dup"}));
    EXPECT_EQ(set.rules().size(), 1u);

    ActivitySegment segment;
    segment.appID = "orphan";
    segment.manualProjectID = "child";  // inactive but live: kept, with no rule
    EXPECT_EQ(set.projectAssignment(segment), (ProjectAssignment{"child", std::nullopt}));
    segment.manualProjectID = "deletedParent";  // gone: the rules decide
    EXPECT_EQ(set.projectAssignment(segment), (ProjectAssignment{"orphan", "rule-orphan"}));
    segment.appID = "child";
    EXPECT_EQ(set.projectAssignment(segment), ProjectAssignment{});

    segment.manualProjectID = "orphan";
    EXPECT_EQ(RuleSet::empty().projectAssignment(segment), ProjectAssignment{});
    EXPECT_FALSE(RuleSet::empty().match(RuleSubject{.appID = "orphan"}));
}

TEST_F(RuleSetTest, ModesAndDroppedRulesAndConditions) {
    std::vector<Project> projects{project("P")};
    ProjectRule disabled = rule("disabled", "P", 0);
    disabled.enabled = false;
    ProjectRule deleted = rule("deleted", "P", 0);
    deleted.deleted = true;
    std::vector<ProjectRule> rules{disabled,
                                   deleted,
                                   rule("onlyDeletedConditions", "P", 1),
                                   rule("noConditions", "P", 2),
                                   rule("all", "P", 3),
                                   rule("any", "P", 4, 0, RuleMatchMode::any)};
    RuleCondition gone =
        condition("onlyDeletedConditions", RuleField::app, RuleOperator::equals, "app");
    gone.deleted = true;
    std::vector<RuleCondition> conditions{
        condition("disabled", RuleField::app, RuleOperator::equals, "app"),
        condition("deleted", RuleField::app, RuleOperator::equals, "app"),
        gone,
        condition("all", RuleField::app, RuleOperator::equals, "app"),
        condition("all", RuleField::windowTitle, RuleOperator::contains, "report"),
        condition("any", RuleField::app, RuleOperator::equals, "app"),
        condition("any", RuleField::windowTitle, RuleOperator::contains, "report"),
    };
    RuleSet set(projects, rules, conditions);
    ASSERT_EQ(set.rules().size(), 4u);
    EXPECT_TRUE(set.rules()[0].conditions.empty());

    EXPECT_EQ(matchedRule(set, RuleSubject{.appID = "app", .windowTitle = "Report"}), "all");
    EXPECT_EQ(matchedRule(set, RuleSubject{.appID = "app", .windowTitle = "notes"}), "any");
    EXPECT_EQ(matchedRule(set, RuleSubject{.appID = "other"}), std::nullopt);

    // A preview ignores enabled, project and priority, and drops deleted conditions.
    EXPECT_TRUE(RuleSet::matches(disabled, {conditions[0]}, RuleSubject{.appID = "APP"}));
    EXPECT_FALSE(RuleSet::matches(rules[2], {gone}, RuleSubject{.appID = "app"}));
}

struct OperatorCase {
    const char* name;
    RuleField field;
    RuleOperator op;
    std::string value;
    bool negate;
    RuleSubject subject;
    bool expected;
};

TEST_F(RuleSetTest, OperatorTable) {
    using F = RuleField;
    using O = RuleOperator;
    const RuleSubject file{.contextType = ContextType::file,
                           .contextValue = "~/Code/app/main.cpp",
                           .contextRoot = "~/Code/app"};
    const RuleSubject outside{.contextType = ContextType::folder, .contextValue = "/opt/tools"};
    const RuleSubject web{.contextType = ContextType::url,
                          .contextValue = "https://docs.example.com/a",
                          .contextDomain = "docs.example.com"};
    const OperatorCase cases[] = {
        {"equals ignores case",
         F::app,
         O::equals,
         "COM.Apple.Mail",
         false,
         {.appID = "com.apple.mail"},
         true},
        {"equals is not a prefix",
         F::app,
         O::equals,
         "com.apple",
         false,
         {.appID = "com.apple.mail"},
         false},
        {"NFC equals NFD", F::windowTitle, O::equals, "Caf\u00E9", false, titled("CAFE\u0301"),
         true},
        {"full case folding", F::windowTitle, O::equals, "stra\u00DFe", false, titled("STRASSE"),
         true},
        {"fold inside contains", F::windowTitle, O::contains, "STRASSE", false,
         titled("Hauptstra\u00DFe 1"), true},
        {"no partial character", F::windowTitle, O::contains, "cafe", false,
         titled("Caf\u00E9 menu"), false},
        {"contains longer value", F::windowTitle, O::contains, "a longer value", false,
         titled("long"), false},
        {"startsWith anchored", F::windowTitle, O::startsWith, "inbox", false,
         titled("INBOX - Mail"), true},
        {"startsWith not elsewhere", F::windowTitle, O::startsWith, "mail", false,
         titled("Inbox - Mail"), false},
        {"endsWith anchored", F::windowTitle, O::endsWith, "MAIL", false, titled("Inbox - mail"),
         true},
        {"endsWith not elsewhere", F::windowTitle, O::endsWith, "inbox", false,
         titled("Inbox - Mail"), false},
        {"title from context",
         F::windowTitle,
         O::contains,
         "draft",
         false,
         {.contextType = ContextType::title, .contextValue = "Draft"},
         true},
        {"blank value never passes", F::windowTitle, O::contains, " \t\n", false, titled("x"),
         false},
        {"blank value negated holds", F::windowTitle, O::contains, "  ", true, titled("x"), true},
        {"negated on missing field holds",
         F::windowTitle,
         O::contains,
         "x",
         true,
         {.appID = "a"},
         true},
        {"negated event title on segments",
         F::calendarEventTitle,
         O::equals,
         "standup",
         true,
         {.appID = "a"},
         true},
        {"regex ignores case, finds anywhere", F::windowTitle, O::matchesRegex, "re?port\\d", false,
         titled("Q3 REPORT2 final"), true},
        {"regex pattern untrimmed", F::windowTitle, O::matchesRegex, " x", false, titled("ax"),
         false},
        {"regex may anchor", F::windowTitle, O::matchesRegex, "^draft$", false, titled("my draft"),
         false},
        {"invalid regex never passes", F::windowTitle, O::matchesRegex, "(", false, titled("("),
         false},
        {"invalid regex negated holds", F::windowTitle, O::matchesRegex, "(", true, titled("("),
         true},
        {"path through the file", F::path, O::contains, "main.cpp", false, file, true},
        {"path through the root", F::path, O::equals, "~/code/APP", false, file, true},
        {"path of a url context", F::path, O::contains, "docs", false, web, false},
        {"under folder itself", F::path, O::isUnder, "~/Code/app/main.cpp", false, file, true},
        {"under parent", F::path, O::isUnder, "~/code", false, file, true},
        {"not under sibling prefix", F::folderRoot, O::isUnder, "~/Code/ap", false, file, false},
        {"under / takes absolute", F::path, O::isUnder, "/", false, outside, true},
        {"under / not home form", F::path, O::isUnder, "/", false, file, false},
        {"absolute home path with ..", F::path, O::isUnder, " /Users/dev/Code/x/../app/ ", false,
         file, true},
        {"home itself", F::folderRoot, O::isUnder, "/Users/dev", false, file, true},
        {"domain itself", F::domain, O::isUnder, "WWW.Docs.Example.COM", false, web, true},
        {"domain parent", F::domain, O::isUnder, "example.com", false, web, true},
        {"not same letters", F::domain, O::isUnder, "s.example.com", false, web, false},
        {"domain keeps a scheme", F::domain, O::equals, "https://docs.example.com", false, web,
         false},
        {"url only for url contexts", F::url, O::startsWith, "https://docs", false, web, true},
        {"under on other field is prefix", F::url, O::isUnder, "HTTPS://DOCS.", false, web, true},
    };
    for (const auto& c : cases) {
        std::vector<RuleCondition> conditions{condition("r", c.field, c.op, c.value, c.negate)};
        ProjectRule r = rule("r", "P");
        RuleSet set({project("P")}, {r}, conditions);
        EXPECT_EQ(set.match(c.subject).has_value(), c.expected) << c.name;
        EXPECT_EQ(RuleSet::matches(r, conditions, c.subject), c.expected) << c.name << " (preview)";
    }
}

// A scan keeps each pattern's matcher from one subject to the next: a match must not linger
// into the following subject, and each pattern answers for its own condition.
TEST_F(RuleSetTest, AScanAnswersAsSingleMatchesSubjectAfterSubject) {
    using F = RuleField;
    using O = RuleOperator;
    const std::vector<RuleCondition> conditions{
        condition("r", F::windowTitle, O::matchesRegex, "ticket-\\d+$"),
        condition("r", F::domain, O::equals, "example.com"),
        condition("r", F::windowTitle, O::matchesRegex, "(ab)\\1"),
    };
    struct Case {
        const char* title;
        const char* domain;
        bool any;
        bool all;
    };
    const Case cases[] = {
        {"Fix ticket-42", "example.com", true, false},
        {"Fix ticket-42 later", "other.org", false, false},
        {"abab ticket-7", "example.com", true, true},
        {"nothing", "other.org", false, false},
        {"ABAB", "other.org", true, false},
    };
    for (RuleMatchMode mode : {RuleMatchMode::any, RuleMatchMode::all}) {
        ProjectRule r = rule("r", "P");
        r.matchMode = mode;
        const RuleSet::CompiledRule compiled = RuleSet::compile(r, conditions);
        RuleSet::Scanner scanner(compiled);
        for (const auto& c : cases) {
            RuleSubject subject{.contextDomain = c.domain, .windowTitle = c.title};
            bool expected = mode == RuleMatchMode::any ? c.any : c.all;
            EXPECT_EQ(scanner.matches(subject), expected) << c.title;
            EXPECT_EQ(RuleSet::matches(compiled, subject), expected) << c.title;
        }
    }
}

TEST_F(RuleSetTest, PathValuesCompileToHomeRelativeForm) {
    const char* forms[] = {"/Users/dev/Code/", "/Users/dev/Code/app/..", "~/Code", "~/Code/./"};
    for (const char* form : forms) {
        RuleSet set({project("P")}, {rule("r", "P")},
                    {condition("r", RuleField::path, RuleOperator::equals, form)});
        EXPECT_EQ(set.rules().at(0).conditions.at(0).value, "~/Code") << form;
    }
    RuleSet relative({project("P")}, {rule("r", "P")},
                     {condition("r", RuleField::folderRoot, RuleOperator::equals, " Code/ ")});
    EXPECT_EQ(relative.rules().at(0).conditions.at(0).value, "Code/");
}

RuleSet::Decision decided(std::string projectID, std::string ruleID) {
    return {.match = RuleMatch{std::move(projectID), std::move(ruleID)},
            .undecidedAt = std::nullopt};
}

// A title on which "(.|.)+x" runs away (its one "x" comes first): every search of it runs out.
const std::string kRunawayTitle = "x" + std::string(5000, 'a');
constexpr const char* kRunaway = "(.|.)+x";

// A search that runs out of time decides nothing, and that title is not searched again; every
// other title is decided as it would have been without it.
TEST(RuleSetRegex, OneRunawayTitleChangesNoOtherTitlesDecision) {
    RuleSet set({project("A"), project("B")}, {rule("slow", "A", 1), rule("plain", "B", 2)},
                {condition("slow", RuleField::windowTitle, RuleOperator::matchesRegex, kRunaway),
                 condition("plain", RuleField::windowTitle, RuleOperator::contains, "a")});
    const auto& pattern = *set.rules().at(0).conditions.at(0).regex;
    // The wall clock runs with the thread's work: a quiet machine, whatever the host does.
    StarvedClock clock({});
    const RuleSet::Decision undecided{.match = std::nullopt, .undecidedAt = 0};
    EXPECT_EQ(set.decide(titled(kRunawayTitle), clock), undecided);
    EXPECT_TRUE(pattern.isSetAside(kRunawayTitle));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(set.decide(titled("ax"), clock), decided("A", "slow")) << i;
        EXPECT_EQ(set.decide(titled("ab"), clock), decided("B", "plain")) << i;
    }
    EXPECT_FALSE(pattern.isSetAside("ax"));
    // Set aside, the runaway title is not searched again, and stays undecided.
    const auto searching = SearchClock::system().threadTime();
    EXPECT_EQ(set.decide(titled(kRunawayTitle), clock), undecided);
    EXPECT_FALSE(set.match(titled(kRunawayTitle), clock));
    // A hang guard on the thread's own time: a whole search takes 35 ms of it.
    EXPECT_LT(SearchClock::system().threadTime() - searching, 30ms);
}

// A segment its rules cannot decide keeps its project and rule where the rules could still give
// them (the undecided rule or one after it); otherwise, and with a manual choice gone, it counts
// for no project. It never goes to a rule after the undecided one.
TEST(RuleSetRegex, AnUndecidedSegmentKeepsWhatTheRulesCouldStillGive) {
    RuleSet set({project("A"), project("B"), project("C")},
                {rule("first", "C", 0), rule("slow", "A", 1), rule("plain", "B", 2)},
                {condition("first", RuleField::app, RuleOperator::equals, "com.c"),
                 condition("slow", RuleField::windowTitle, RuleOperator::matchesRegex, kRunaway),
                 condition("plain", RuleField::windowTitle, RuleOperator::contains, "a")});
    using Held = ProjectAssignment;
    struct Case {
        const char* name;
        Held held;
        Held expected;
    };
    const Case cases[] = {
        {"the undecided rule", {"A", "slow"}, {"A", "slow"}},
        {"a rule after it", {"B", "plain"}, {"B", "plain"}},
        {"no project", {}, {}},
        {"a rule before it, which did not match", {"C", "first"}, {}},
        {"a rule that is gone", {"A", "deleted"}, {}},
        {"a rule with another project", {"C", "slow"}, {}},
        {"a manual choice no longer made", {"C", std::nullopt}, {}},
    };
    for (const auto& c : cases) {
        ActivitySegment segment;
        segment.appID = "com.a";
        segment.windowTitle = kRunawayTitle;
        segment.projectID = c.held.projectID;
        segment.ruleID = c.held.ruleID;
        EXPECT_EQ(set.projectAssignment(segment), c.expected) << c.name;
    }
    // Decided, what the segment held plays no part.
    ActivitySegment decided;
    decided.windowTitle = "ax";
    decided.projectID = "B";
    decided.ruleID = "plain";
    EXPECT_EQ(set.projectAssignment(decided), (ProjectAssignment{"A", "slow"}));
}

// A walk decides a title by the rules and the title alone: the same after any number of titles
// a pattern runs away on, beside busy cores as on a quiet machine, and as live matching does
// wherever that decides. A quadratic pattern gets a whole search's steps on each title, so a long
// title it answers in a few steps is decided among many it runs out on.
TEST(RuleSetRegex, AWalksAnswerForATitleDependsOnTheRulesAndTheTitleOnly) {
    RuleSet set({project("A"), project("B")}, {rule("slow", "A", 1), rule("plain", "B", 2)},
                {condition("slow", RuleField::windowTitle, RuleOperator::matchesRegex, ".*[#].*"),
                 condition("plain", RuleField::windowTitle, RuleOperator::contains, "a")});
    // Some 50 steps of the engine, and past a whole search's.
    const std::string quick(1000, 'a');
    const auto runaway = [](int i) { return std::string(3000, 'a') + " " + std::to_string(i); };
    const RuleSet::Decision undecided{.match = std::nullopt, .undecidedAt = 0};
    const std::vector<std::string> titles{quick, "ab", "a #", quick + " 2"};
    const auto fresh = [&](const std::string& title) {
        return RuleSet::Walker(set).decide(titled(title));
    };
    ASSERT_EQ(fresh(quick), decided("B", "plain"));
    ASSERT_EQ(fresh(runaway(0)), undecided);

    RuleSet::Walker walker(set);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(walker.decide(titled(runaway(i))), undecided) << i;
        for (const std::string& title : titles) {
            EXPECT_EQ(walker.decide(titled(title)), fresh(title)) << i << " " << title.size();
        }
    }
    testing::BusyThreads busy;
    RuleSet::Walker loaded(set);
    for (const std::string& title : titles) {
        EXPECT_EQ(loaded.decide(titled(title)), fresh(title)) << title.size();
        EXPECT_EQ(set.decide(titled(title)), fresh(title)) << title.size();
    }
}

// A pattern that runs away gets a whole search's steps on each title, live and in a walk alike,
// and a title without its "x" is answered without a search: short titles are decided among many
// it runs away on, which are undecided in both and keep what the rules could still give them.
// Rules before it, and a rule whose other condition decides without it, still decide.
TEST(RuleSetRegex, ARunawayPatternDecidesTheSameTitlesLiveAndInAWalk) {
    RuleSet set({project("A"), project("B"), project("C")},
                {rule("first", "C", 0), rule("slow", "A", 1), rule("plain", "B", 2)},
                {condition("first", RuleField::app, RuleOperator::equals, "com.c"),
                 condition("slow", RuleField::app, RuleOperator::equals, "com.a"),
                 condition("slow", RuleField::windowTitle, RuleOperator::matchesRegex, kRunaway),
                 condition("plain", RuleField::windowTitle, RuleOperator::contains, "a")});
    const auto of = [](const char* app, std::string title) {
        return RuleSubject{.appID = app, .windowTitle = std::move(title)};
    };
    const RuleSet::Decision undecided{.match = std::nullopt, .undecidedAt = 1};
    RuleSet::Walker walker(set);
    struct Case {
        std::string title;
        RuleSet::Decision expected;
    };
    // With an "x" only at its start, the pattern's steps grow some threefold with each character
    // of a title.
    const Case cases[] = {
        {"xa ticket 12", decided("B", "plain")},
        {"ax", decided("A", "slow")},
        {"ab", decided("B", "plain")},
        {"a ticket 1", decided("B", "plain")},
        {"a ticket 12", decided("B", "plain")},
        {"a ticket 1234", decided("B", "plain")},
        {kRunawayTitle, undecided},
    };
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(walker.decide(of("com.a", kRunawayTitle + " " + std::to_string(i))), undecided);
        for (const auto& c : cases) {
            EXPECT_EQ(walker.decide(of("com.a", c.title)), c.expected) << c.title;
        }
    }
    for (const auto& c : cases) EXPECT_EQ(set.decide(of("com.a", c.title)), c.expected) << c.title;

    ActivitySegment held;
    held.appID = "com.a";
    held.windowTitle = kRunawayTitle;
    for (const ProjectAssignment& had :
         {ProjectAssignment{"A", "slow"}, ProjectAssignment{"B", "plain"}}) {
        held.projectID = had.projectID;
        held.ruleID = had.ruleID;
        EXPECT_EQ(walker.projectAssignment(held), had) << *had.ruleID;
    }
    EXPECT_EQ(walker.undecided(), (std::vector<RuleSet::Undecided>{{"slow", "A", 2}}));
    EXPECT_EQ(walker.decide(of("com.c", "ax")), decided("C", "first"));
    EXPECT_EQ(walker.decide(of("com.b", kRunawayTitle)), decided("B", "plain"));
}

// A walk's search is bounded by the engine's steps alone: a title that needs nearly all of them is
// decided though every clock says the search's time is long spent.
TEST(RuleSetRegex, AWalkDecidesATitleNeedingNearlyAllItsStepsWhateverTheClockSays) {
    constexpr const char* kQuadratic = ".*[#].*";
    const std::string title(2100, 'a');
    {
        const auto expression = RegularExpression::compile(kQuadratic, true);
        const SearchDeadline deadline(SearchBudget::ofSteps(RegularExpression::kSearchSteps));
        ASSERT_EQ(expression->search(title, deadline), RegularExpression::Outcome::noMatch);
        ASSERT_GT(deadline.steps(), RegularExpression::kSearchSteps * 3 / 4);
    }
    RuleSet set({project("A"), project("B")}, {rule("slow", "A", 1), rule("plain", "B", 2)},
                {condition("slow", RuleField::windowTitle, RuleOperator::matchesRegex, kQuadratic),
                 condition("plain", RuleField::windowTitle, RuleOperator::contains, "a")});
    StarvedClock spent({.share = 1000, .waitedPerLook = 10s});
    spent.skip(1h);
    RuleSet::Walker walker(set, spent);
    EXPECT_EQ(walker.decide(titled(title)), decided("B", "plain"));
}

// A pattern the rule editor calls too slow gets fewer steps in a walk, whose searches that run
// out cost many times a quick pattern's. A title it cannot decide in them is remembered with the
// pattern: no later walk searches it again, nor one that takes over what an earlier run found.
TEST(RuleSetRegex, AWalkGivesATooSlowPatternFewerStepsAndSearchesNoUndecidableTitleTwice) {
    const auto rules = [] {
        return std::make_unique<RuleSet>(
            std::vector<Project>{project("A"), project("B")},
            std::vector<ProjectRule>{rule("slow", "A", 1), rule("plain", "B", 2)},
            std::vector<RuleCondition>{
                condition("slow", RuleField::windowTitle, RuleOperator::matchesRegex, kRunaway),
                condition("plain", RuleField::windowTitle, RuleOperator::contains, "a")});
    };
    const auto set = rules();
    EXPECT_EQ(set->rules()[0].conditions[0].regex->walkSteps(), RulePattern::kSlowWalkSteps);
    EXPECT_EQ(RulePattern(".*[#].*").walkSteps(), RegularExpression::kSearchSteps);

    // Each character after the "x" doubles the steps: some 6, then some 50.
    const std::string quick = "xa ticket 111";
    const std::string costly = "xa ticket 111111";
    const RuleSet::Decision undecided{.match = std::nullopt, .undecidedAt = 0};
    RuleSet::Walker first(*set);
    EXPECT_EQ(first.decide(titled(quick)), decided("B", "plain"));
    EXPECT_EQ(first.decide(titled(costly)), undecided);
    const auto found = first.takeUndecidable();
    EXPECT_EQ(found, (std::vector<RuleSet::UndecidableText>{
                         {kRunaway, RulePattern::textKey(costly)}}));
    EXPECT_TRUE(first.takeUndecidable().empty());

    // A second walk over the same rules, and one of a later run that takes over what was found.
    RuleSet::Walker second(*set);
    EXPECT_EQ(second.decide(titled(costly)), undecided);
    EXPECT_TRUE(second.takeUndecidable().empty());
    const auto later = rules();
    RuleSet::Walker takenOver(*later);
    takenOver.rememberUndecidable(found);
    EXPECT_EQ(takenOver.decide(titled(costly)), undecided);
    EXPECT_EQ(takenOver.decide(titled(quick)), decided("B", "plain"));
    EXPECT_TRUE(takenOver.takeUndecidable().empty());
    const auto unaware = rules();
    RuleSet::Walker searchesAgain(*unaware);
    EXPECT_EQ(searchesAgain.decide(titled(costly)), undecided);
    EXPECT_EQ(searchesAgain.takeUndecidable(), found);
}

// Behind a pattern that runs away, a history of distinct quick titles among titles it runs away
// on (which a history repeats): a new rule after it takes every quick title.
TEST(RuleSetRegex, AWalkBehindARunawayPatternDecidesEveryQuickTitle) {
    RuleSet set({project("A"), project("B")}, {rule("slow", "A", 1), rule("ticket", "B", 2)},
                {condition("slow", RuleField::windowTitle, RuleOperator::matchesRegex, kRunaway),
                 condition("ticket", RuleField::windowTitle, RuleOperator::contains, "ticket")});
    RuleSet::Walker walker(set);
    int quick = 0;
    int runaways = 0;
    for (int i = 0; i < 20'600; ++i) {
        if (i % 34 == 0 && i / 34 < 600) {
            const std::string title =
                "Xmas planning notes and budget review " + std::to_string(i % 20);
            runaways += walker.decide(titled(title)).undecided();
        } else {
            quick += walker.decide(titled("ticket " + std::to_string(i))) == decided("B", "ticket");
        }
    }
    EXPECT_EQ(runaways, 600);
    EXPECT_EQ(quick, 20'000);
}

// A pattern that runs away on a title here and there goes on deciding the others for the whole
// walk.
TEST(RuleSetRegex, AWalkKeepsSearchingAPatternThatRunsAwayOnFewTitles) {
    RuleSet set({project("A"), project("B")}, {rule("slow", "A", 1), rule("plain", "B", 2)},
                {condition("slow", RuleField::windowTitle, RuleOperator::matchesRegex, kRunaway),
                 condition("plain", RuleField::windowTitle, RuleOperator::contains, "a")});
    RuleSet::Walker walker(set);
    for (int round = 0; round < 4; ++round) {
        EXPECT_TRUE(walker.decide(titled(kRunawayTitle + std::to_string(round))).undecided());
        int decidedRight = 0;
        for (int i = 0; i < 500; ++i) {
            const std::string n = std::to_string(i);
            decidedRight += walker.decide(titled("ax " + n)) == decided("A", "slow");
            decidedRight += walker.decide(titled("ab " + n)) == decided("B", "plain");
        }
        EXPECT_EQ(decidedRight, 1000) << round;
    }
}

// Thirty rules of one runaway pattern ahead of a plain one: the first leaves the subject
// undecided, so the rules after it are not tried, and the slow search is told once.
TEST(RuleSetRegex, RulesOfOneSlowPatternSearchItOnce) {
    std::vector<ProjectRule> rules;
    std::vector<RuleCondition> conditions;
    for (int i = 0; i < 30; ++i) {
        std::string id = "slow" + std::to_string(i);
        rules.push_back(rule(id, "P", i));
        conditions.push_back(condition(id, RuleField::windowTitle, RuleOperator::matchesRegex,
                                       kRunaway));
    }
    rules.push_back(rule("plain", "Q", 100));
    conditions.push_back(condition("plain", RuleField::windowTitle, RuleOperator::contains, "aaa"));
    RuleSet set({project("P"), project("Q")}, rules, conditions);

    testing::LogCapture log("rules");
    const auto started = SearchClock::system().threadTime();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(set.decide(titled(kRunawayTitle)).undecided());
        EXPECT_EQ(matchedRule(set, titled(kRunawayTitle)), std::nullopt);
    }
    // None on a machine so busy that the search ran out of wall time rather than work.
    EXPECT_LE(log.occurrences("ran out of time"), 1);
    // A hang guard only, on the thread's own time, which waiting for a core does not lengthen:
    // thirty whole searches took over a second of it.
    EXPECT_LT(SearchClock::system().threadTime() - started, std::chrono::seconds(5));
}

// Rules "slow0"… of thirty patterns, `patternOf(0)`…, for P, and the quick rule "ticket" of Q
// after them.
struct PatternRules {
    std::vector<ProjectRule> rules;
    std::vector<RuleCondition> conditions;
    explicit PatternRules(const std::function<std::string(int)>& patternOf) {
        for (int i = 0; i < 30; ++i) {
            std::string id = "slow" + std::to_string(i);
            rules.push_back(rule(id, "P", i));
            conditions.push_back(
                condition(id, RuleField::windowTitle, RuleOperator::matchesRegex, patternOf(i)));
        }
        rules.push_back(rule("ticket", "Q", 100));
        conditions.push_back(
            condition("ticket", RuleField::windowTitle, RuleOperator::matchesRegex, "ticket-\\d+"));
    }
    RuleSet set() const { return {{project("P"), project("Q")}, rules, conditions}; }
};

// A title the first runaway pattern cannot decide is undecided: the quick rule after them, which
// it might have beaten, never takes it, and no time goes to the patterns in between. A title
// every pattern decides quickly goes to the quick rule.
TEST(RuleSetRegex, RunawayRulesLeaveTheirSubjectsUndecidedAndCostOneSearch) {
    const RuleSet set =
        PatternRules([](int i) { return std::string(kRunaway) + std::to_string(i); }).set();
    // The first pattern runs away on it.
    const std::string runaway = "x0" + kRunawayTitle.substr(1);
    testing::LogCapture log("rules");
    StarvedClock clock({});
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(set.decide(titled(runaway + " ticket-" + std::to_string(i)), clock),
                  (RuleSet::Decision{.match = std::nullopt, .undecidedAt = 0}))
            << i;
        EXPECT_EQ(set.match(titled("x ticket-" + std::to_string(i)), clock),
                  (RuleMatch{"Q", "ticket"}))
            << i;
    }
    for (int i = 1; i < 30; ++i) {
        EXPECT_FALSE(
            set.rules().at(i).conditions.at(0).regex->isSetAside(runaway + " ticket-0"))
            << i;
    }
    EXPECT_EQ(log.occurrences("ran out of"), 1);
}

// On a thread every look at whose wall clock finds another half second gone, a subject's
// matching still ends within its guard, and says what it left undecided.
TEST(RuleSetRegex, AStarvedSubjectEndsWithinItsGuard) {
    const RuleSet set =
        PatternRules([](int i) { return "ticket-" + std::to_string(i) + "$"; }).set();
    testing::LogCapture log("rules");
    constexpr auto kLook = 500ms;
    StarvedClock clock({.waitedPerLook = kLook});
    const auto started = clock.now();
    const auto decision = set.decide(titled("ticket-29"), clock);
    EXPECT_TRUE(decision.undecided());
    EXPECT_FALSE(decision.match);
    // Looks beside the guard's own: the guard's start, the one past its end, the next pattern's
    // that finds it passed, and this one.
    EXPECT_LE(clock.now() - started, RuleSet::kSubjectGuard + 4 * kLook);
    EXPECT_GE(log.occurrences("was not searched"), 1);
}

// A pattern that could not be searched to the end, or is too long to be tried, decides nothing:
// the rule matches only when its other conditions decide it. A pattern that does not compile is
// decided: it never finds anything, so negated it holds.
TEST(RuleSetRegex, AnUndecidedPatternNeverMakesItsRuleMatch) {
    using F = RuleField;
    using O = RuleOperator;
    const std::string tooLong(RegularExpression::kLongestPattern + 1, 'a');
    struct Case {
        const char* name;
        RuleMatchMode mode;
        std::string pattern;
        bool negate;
        // With a second condition that holds.
        bool holding;
        bool expected;
    };
    const Case cases[] = {
        {"runaway", RuleMatchMode::all, kRunaway, false, false, false},
        {"runaway negated", RuleMatchMode::all, kRunaway, true, false, false},
        {"runaway, all with a holding condition", RuleMatchMode::all, kRunaway, true, true, false},
        {"runaway, any with a holding condition", RuleMatchMode::any, kRunaway, true, true, true},
        {"too long", RuleMatchMode::all, tooLong, false, false, false},
        {"too long negated", RuleMatchMode::all, tooLong, true, false, false},
        {"too long, all with a holding condition", RuleMatchMode::all, tooLong, true, true, false},
        {"too long, any with a holding condition", RuleMatchMode::any, tooLong, true, true, true},
        {"invalid negated", RuleMatchMode::all, "(", true, false, true},
    };
    for (const auto& c : cases) {
        std::vector<RuleCondition> conditions{
            condition("r", F::windowTitle, O::matchesRegex, c.pattern, c.negate)};
        if (c.holding) conditions.push_back(condition("r", F::windowTitle, O::startsWith, "xaa"));
        ProjectRule r = rule("r", "P", 0, 0, c.mode);
        RuleSet set({project("P")}, {r}, conditions);
        EXPECT_EQ(set.match(titled(kRunawayTitle + tooLong)).has_value(), c.expected) << c.name;
        const RuleSet::CompiledRule compiled = RuleSet::compile(r, conditions);
        RuleSet::Scanner scanner(compiled);
        EXPECT_EQ(scanner.matches(titled(kRunawayTitle + tooLong)), c.expected) << c.name;
    }
}

// Loading rules compiles no pattern (start-up loads them on the GUI thread, and a long pattern
// takes a tenth of a second): the first match does, and a set loaded after it keeps what it
// compiled and what it logged.
TEST(RuleSetRegex, PatternsAreCompiledAtTheirFirstMatchAndKeptByTheNextSet) {
    const std::string tooLong(RegularExpression::kLongestPattern + 1, 'a');
    std::vector<ProjectRule> rules{rule("r", "P", 1), rule("long", "P", 2)};
    std::vector<RuleCondition> conditions{
        condition("r", RuleField::windowTitle, RuleOperator::matchesRegex, "ticket-\\d+"),
        condition("long", RuleField::windowTitle, RuleOperator::matchesRegex, tooLong)};
    testing::LogCapture log("rules");
    RuleSet first({project("P")}, rules, conditions);
    const auto& pattern = first.rules().at(0).conditions.at(0).regex;
    ASSERT_TRUE(pattern);
    EXPECT_FALSE(pattern->isCompiled());
    EXPECT_EQ(log.occurrences("is longer than 1000 characters"), 1);

    EXPECT_EQ(matchedRule(first, titled("Ticket-7")), "r");
    EXPECT_TRUE(pattern->isCompiled());
    EXPECT_FALSE(first.match(titled(tooLong)));
    EXPECT_EQ(log.occurrences("is longer than 1000 characters"), 1);

    RuleSet next({project("P")}, rules, conditions, &first);
    EXPECT_EQ(next.rules().at(0).conditions.at(0).regex, pattern);
    EXPECT_EQ(log.occurrences("is longer than 1000 characters"), 1);
}

// The rules of a title tracker: a project's patterns ahead of the one that matches.
struct TicketRules {
    std::vector<ProjectRule> rules{rule("draft", "P", 1), rule("invoice", "P", 2),
                                   rule("ticket", "Q", 3)};
    std::vector<RuleCondition> conditions{
        condition("draft", RuleField::windowTitle, RuleOperator::matchesRegex, "^draft$"),
        condition("invoice", RuleField::windowTitle, RuleOperator::matchesRegex, "invoice-\\d+"),
        condition("ticket", RuleField::windowTitle, RuleOperator::matchesRegex, "ticket-\\d+")};
    RuleSet set{{project("P"), project("Q")}, rules, conditions};
};

// Time spent waiting for a core is not charged to the patterns: a subject whose every look at
// the clock finds another 20 ms gone to other threads is matched as on a quiet machine.
TEST(RuleSetRegex, WaitingForACoreLosesNoMatch) {
    TicketRules rules;
    testing::LogCapture log("rules");
    const StarvedClock clock({.waitedPerLook = 20ms});
    EXPECT_EQ(rules.set.match(titled("Ticket-12"), clock), (RuleMatch{"Q", "ticket"}));
    EXPECT_EQ(rules.set.match(titled(std::string(200, 'z') + " ticket-9"), clock),
              (RuleMatch{"Q", "ticket"}));
    EXPECT_EQ(log.occurrences("ran out of time"), 0);
}

// The clocks of a thread whose compiles are slow (a long pattern, a sanitizer's build): each
// pattern of `patterns` compiled took `each` of work and of wall time, and nothing else any.
struct SlowCompileClock final : SearchClock {
    std::vector<const RulePattern*> patterns;
    std::chrono::nanoseconds each{0};

    explicit SlowCompileClock(const RuleSet& set, std::chrono::nanoseconds each) : each(each) {
        for (const auto& r : set.rules()) {
            for (const auto& c : r.conditions) patterns.push_back(c.regex.get());
        }
    }
    std::chrono::nanoseconds threadTime() const override {
        return each * std::ranges::count_if(patterns, [](const RulePattern* p) {
                   return p && p->isCompiled();
               });
    }
    TimePoint now() const override { return TimePoint(threadTime()); }
};

// A pattern's compile at its first match is not charged to the subject it matches: with every
// compile taking a second, the first subject is decided like every later one.
TEST(RuleSetRegex, APatternsFirstCompileIsNotChargedToTheSubject) {
    TicketRules rules;
    testing::LogCapture log("rules");
    const SlowCompileClock clock(rules.set, 1s);
    EXPECT_EQ(rules.set.match(titled("Ticket-12"), clock), (RuleMatch{"Q", "ticket"}));
    EXPECT_EQ(rules.set.match(titled("Ticket-13"), clock), (RuleMatch{"Q", "ticket"}));
    EXPECT_EQ(log.text(), "");
}

// Rule ids and patterns come from the database, and from other devices: what reaches the log of
// them is escaped, a line a message, and capped.
TEST(RuleSetRegex, RuleIdsAndPatternsAreEscapedInTheLog) {
    const std::string id = "r\n\x1b[2J\u202e";
    const std::string tooLong = "a\nFAKE LINE\x1b[31m" + std::string(RegularExpression::kLongestPattern, 'b');
    testing::LogCapture log("rules");
    RuleSet set({project("P")}, {rule(id, "P")},
                {condition(id, RuleField::windowTitle, RuleOperator::matchesRegex, tooLong)});
    const std::string said = log.text();
    EXPECT_EQ(std::ranges::count(said, '\n'), 1) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    EXPECT_EQ(said.find("\u202e"), std::string::npos) << said;
    EXPECT_NE(said.find("rule r\\x0A\\x1B[2J\\u{202E} is longer"), std::string::npos) << said;
    EXPECT_NE(said.find(": a\\x0AFAKE LINE\\x1B[31mbbb"), std::string::npos) << said;
    EXPECT_LT(said.size(), 400u) << said;
}

// The same beside threads that keep every core busy, many times over, and the rule editor does
// not take a quadratic pattern for a runaway.
TEST(RuleSetRegex, QuickPatternsAnswerBesideBusyCores) {
    TicketRules rules;
    const std::string longTitle = std::string(2000, 'z') + " Ticket-12";
    testing::BusyThreads busy;
    int lost = 0;
    for (int i = 0; i < 2000; ++i) {
        if (!rules.set.match(titled(i % 10 == 0 ? longTitle : "Ticket-12"))) ++lost;
    }
    EXPECT_EQ(lost, 0);
    // Its long subjects take about a millisecond of work each, and several times that in waits.
    EXPECT_EQ(RuleSet::checkPattern(".*report.*"), RuleSet::PatternCheck{});
}

TEST(RuleSetRegex, ChecksSayWhetherAPatternCompilesAndWhetherItRunsAway) {
    using Check = RuleSet::PatternCheck;
    EXPECT_EQ(RuleSet::checkPattern("ticket-\\d+"), Check{});
    EXPECT_EQ(RuleSet::checkPattern(kRunaway), (Check{.error = std::nullopt, .slow = true}));
    EXPECT_EQ(RuleSet::checkPattern("("),
              Check{.error = "Missing closing parenthesis at offset 1."});
    EXPECT_EQ(RuleSet::checkPattern(std::string(RegularExpression::kLongestPattern + 1, 'a')),
              Check{.error = "The pattern is longer than 1000 characters."});
}

TEST(RuleSetRegex, ErrorsComeFromTheEngine) {
    EXPECT_EQ(RuleSet::regexError("a+(b|c)$"), std::nullopt);
    EXPECT_EQ(RuleSet::regexError("(?i)\\p{L}+"), std::nullopt);
    EXPECT_EQ(RuleSet::regexError("("), "Missing closing parenthesis at offset 1.");
}

// Run this one under ThreadSanitizer as well: one shared set, many readers.
TEST(RuleSetThreads, OneSetMatchedFromManyThreadsGivesTheSameAnswers) {
    std::vector<Project> projects{project("P"), project("Q")};
    std::vector<ProjectRule> rules{rule("r1", "P", 1), rule("r2", "Q", 2, 0, RuleMatchMode::any)};
    std::vector<RuleCondition> conditions{
        condition("r1", RuleField::windowTitle, RuleOperator::matchesRegex, "ticket-\\d+"),
        condition("r2", RuleField::domain, RuleOperator::isUnder, "example.com"),
        condition("r2", RuleField::windowTitle, RuleOperator::contains, "stra\u00DFe"),
    };
    const auto set = std::make_shared<const RuleSet>(projects, rules, conditions);
    std::vector<RuleSubject> subjects;
    for (int i = 0; i < 64; ++i) {
        subjects.push_back(
            RuleSubject{.contextDomain =
                            i % 3 == 0 ? std::optional<std::string>("a.example.com") : std::nullopt,
                        .windowTitle = i % 2 == 0 ? "Ticket-" + std::to_string(i)
                                                  : "STRASSE " + std::to_string(i)});
    }
    std::vector<std::optional<RuleMatch>> expected;
    for (const auto& s : subjects) expected.push_back(set->match(s));

    constexpr int kThreads = 8;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t, copy = *set] {
            for (int round = 0; round < 50; ++round) {
                for (size_t i = 0; i < subjects.size(); ++i) {
                    const RuleSet& use = (round + t) % 2 == 0 ? *set : copy;
                    if (use.match(subjects[i]) != expected[i]) ++mismatches[t];
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    EXPECT_EQ(expected[0], (RuleMatch{"P", "r1"}));
    EXPECT_EQ(expected[1], (RuleMatch{"Q", "r2"}));
}

}  // namespace
}  // namespace kelto
