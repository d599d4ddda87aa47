/*
 * Tests ProjectQueries: sums and day totals read from the rollups, clipped segments of a set of
 * projects, live projects, a project's rules and conditions, the project name of one segment, and
 * the sibling order, totals and flattening of the project tree. Fixture tests start from five
 * segments stored with preset projects: p 10 s, q 20 s and unassigned 30 s on the first day, p 40
 * s on the second and r 50 s on the third. The tree tests build Project values in memory only.
 */
#include <gtest/gtest.h>

#include <set>

#include "project_fixture.h"
#include "projects/project_queries.h"

namespace kelto {
namespace {

constexpr double kDay = 1704067200;  // 2024-01-01 00:00 UTC

using testing::segment;

// Builds an unsaved Project; the default sort order of 1 leaves the order of siblings to their
// names.
Project named(std::string id, std::string name, double sortOrder = 1,
              std::optional<std::string> parent = std::nullopt) {
    Project p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.sortOrder = sortOrder;
    p.parentID = std::move(parent);
    return p;
}

// Lists only top-level ids; children are not visited.
std::vector<std::string> order(const std::vector<ProjectNode>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n.id());
    return out;
}

class ProjectQueriesTest : public testing::ProjectFixture {
protected:
    void SetUp() override {
        // The preset project survives because addSegments inserts without running rules.
        auto on = [](std::string id, std::optional<std::string> project, double start,
                     double seconds) {
            auto s = segment(std::move(id), "com.a", start, seconds);
            s.projectID = std::move(project);
            return s;
        };
        addSegments({on("1", "p", kDay, 10), on("2", "q", kDay + 60, 20),
                     on("3", std::nullopt, kDay + 120, 30), on("4", "p", kDay + 86400, 40),
                     on("5", "r", kDay + 2 * 86400, 50)});
    }
    // Both days are included, as the sums below show.
    const DayRange firstTwo{"2024-01-01", "2024-01-02"};
};

// Over firstTwo, p has 10 + 40 = 50, while r's 50 s lie on the third day. Day totals of p, q and r
// give 10 + 20 = 30 and 40 and leave out unassigned time. A set with no time in range gives an
// empty map rather than zero entries. The total of p and r over three days is 10 + 40 + 50 = 100.
TEST_F(ProjectQueriesTest, SecondsPerProjectAndPerDayComeFromTheRollups) {
    read([&](db::Connection& c) {
        EXPECT_EQ(ProjectQueries::seconds(c, firstTwo),
                  (ProjectSeconds{{std::nullopt, 30}, {"p", 50}, {"q", 20}}));
        EXPECT_EQ(ProjectQueries::seconds(c, {"2023-01-01", "2023-12-31"}), ProjectSeconds{});

        EXPECT_EQ(ProjectQueries::dailyTotals(c, {"p", "q", "r"}, firstTwo),
                  (std::map<std::string, double>{{"2024-01-01", 30}, {"2024-01-02", 40}}));
        EXPECT_EQ(ProjectQueries::dailyTotals(c, {}, firstTwo), (std::map<std::string, double>{}));
        EXPECT_EQ(ProjectQueries::dailyTotals(c, {"r", "unknown"}, firstTwo),
                  (std::map<std::string, double>{}));
        EXPECT_EQ(ProjectQueries::total(c, {"p", "r"}, {"2024-01-01", "2024-01-03"}), 100);
        EXPECT_EQ(ProjectQueries::total(c, {}, firstTwo), 0);
    });
}

// Segment 1 runs from kDay to kDay + 10 and is cut to start at kDay + 5; segment 4 runs 40 s from
// kDay + 86400 and is cut to end at kDay + 86410. Segment 3 is unassigned and left out, and the
// unknown id matches nothing.
TEST_F(ProjectQueriesTest, SegmentsOfProjectsAreClippedAndNeverUnassigned) {
    DateInterval interval{dateFromSecondsSince1970(kDay + 5),
                          dateFromSecondsSince1970(kDay + 86410)};
    auto found = read([&](db::Connection& c) {
        return ProjectQueries::segments(c, {"p", "r", "unknown"}, interval);
    });
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, "1");
    EXPECT_EQ(found[0].startedAt, interval.start);
    EXPECT_EQ(found[1].id, "4");
    EXPECT_EQ(found[1].endedAt, interval.end);
    EXPECT_TRUE(
        read([&](db::Connection& c) { return ProjectQueries::segments(c, {}, interval); }).empty());
}

// The archived project stays among the live ones; the deleted one is a tombstone and is dropped.
TEST_F(ProjectQueriesTest, LiveProjectsKeepArchivedOnesAndDropDeletedOnes) {
    auto kept = project("Kept");
    auto archived = project("Archived");
    archived.archived = true;
    store_.updateProject(archived);
    store_.deleteProject(project("Gone"));
    auto live = read([](db::Connection& c) { return ProjectQueries::liveProjects(c); });
    std::set<std::string> ids;
    for (const auto& p : live) ids.insert(p.id);
    EXPECT_EQ(ids, (std::set<std::string>{kept.id, archived.id}));
}

// Rules come by ascending priority (2 before 5), without the deleted rule "gone" and without the
// other project's rule. A rule's conditions come by creation time, so "early" at 100 precedes
// "late" at 300 although it was saved after it. Only live rules of the project get a conditions
// entry.
TEST_F(ProjectQueriesTest, ProjectRulesGoByPriorityWithTheirConditionsOldestFirst) {
    auto mine = project("Mine");
    auto other = project("Other");
    auto condition = [](std::string id, double createdAt) {
        auto c = appCondition(std::move(id), "com.a");
        c.createdAt = dateFromSecondsSince1970(createdAt);
        return c;
    };
    ProjectRule second;
    second.id = "second";
    second.projectID = mine.id;
    second.priority = 5;
    store_.saveRule(second, {condition("late", 300), condition("early", 100)});
    ProjectRule first = second;
    first.id = "first";
    first.priority = 2;
    store_.saveRule(first, {condition("only", 200)});
    ProjectRule gone = second;
    gone.id = "gone";
    gone.priority = 1;
    store_.saveRule(gone, {condition("gone.c", 50)});
    store_.deleteRule(gone);
    appRule(other.id, "com.b", 0, "foreign");

    auto found = read([&](db::Connection& c) { return ProjectQueries::rules(c, mine.id); });
    ASSERT_EQ(found.rules.size(), 2u);
    EXPECT_EQ(found.rules[0].id, "first");
    EXPECT_EQ(found.rules[1].id, "second");
    auto ids = [&](const std::string& rule) {
        std::vector<std::string> out;
        for (const auto& c : found.conditions[rule]) out.push_back(c.id);
        return out;
    };
    EXPECT_EQ(ids("second"), (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(ids("first"), (std::vector<std::string>{"only"}));
    EXPECT_EQ(found.conditions.size(), 2u);

    EXPECT_EQ(read([&](db::Connection& c) { return ProjectQueries::rules(c, "none"); }),
              ProjectRules{});
}

TEST_F(ProjectQueriesTest, ProjectNameOfASegmentSkipsDeletedProjectsButNotArchivedOnes) {
    auto p = named("p", "Client <A> & Co");
    auto q = named("q", "Archived");
    q.archived = true;
    auto r = named("r", "Gone");
    r.deleted = true;
    // Written straight into the table, so the archived and deleted flags stay as set.
    database_->writer().write([&](db::Connection& c) {
        for (const auto& project : {p, q, r}) db::insert(c, project);
    });
    auto on = [](std::string id, std::string project) {
        auto s = segment(std::move(id), "com.a", kDay + 500, 10);
        s.projectID = std::move(project);
        return s;
    };
    addSegments({on("sq", "q"), on("sr", "r")});

    // Segment "1" comes from SetUp on p, and its name is returned as stored. A deleted project, no
    // project and an id with no row all give no name.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"1", "Client <A> & Co"}, {"sq", "Archived"}, {"sr", std::nullopt},
        {"3", std::nullopt},  // no project
        {"unsaved", std::nullopt}};
    for (const auto& [segmentID, expected] : cases) {
        EXPECT_EQ(read([&](db::Connection& c) {
                      return ProjectQueries::segmentProjectName(c, segmentID);
                  }),
                  expected)
            << segmentID;
    }
}

// Sort order decides first, then lower-cased names compared by code point, and equal keys keep
// input order. Lower-casing follows the locale: in tr_TR, "Ia" lower-cases to a dotless ı, which
// sorts after "ib".
TEST(ProjectQueries, SiblingsGoBySortOrderThenByNameLowerCasedInTheLocale) {
    struct Case {
        std::vector<Project> projects;
        std::string locale;
        std::vector<std::string> expected;
    } cases[] = {
        {{named("b", "beta"), named("a", "Alpha")}, "en_US", {"a", "b"}},
        {{named("b", "beta", 1), named("a", "Alpha", 2)}, "en_US", {"b", "a"}},
        // Equal after lower-casing, or canonically equivalent: input order.
        {{named("1", "Beta"), named("2", "beta")}, "en_US", {"1", "2"}},
        {{named("2", "beta"), named("1", "BETA")}, "en_US", {"2", "1"}},
        {{named("nfd", "E\u0301"), named("nfc", "\u00C9")}, "en_US", {"nfd", "nfc"}},
        {{named("nfc", "\u00C9"), named("nfd", "E\u0301")}, "en_US", {"nfc", "nfd"}},
        // Code points, not collation: "é" (U+00E9) comes after "z".
        {{named("e", "\u00E9clair"), named("z", "zebra")}, "en_US", {"z", "e"}},
        // Turkish lower-cases "I" to dotless "ı", which comes after "i".
        {{named("I", "Ia"), named("i", "ib")}, "en_US", {"I", "i"}},
        {{named("I", "Ia"), named("i", "ib")}, "tr_TR", {"i", "I"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(order(ProjectQueries::tree(c.projects, {}, c.locale)), c.expected)
            << c.projects.front().name << " " << c.locale;
    }
}

// A broken parent chain (a missing parent, a cycle, a project its own parent) is listed from
// the top, where it can be edited or deleted; what hangs below a cycle stays below it.
TEST(ProjectQueries, TreeTotalsAndOrphansAndCycles) {
    // The top level goes by sort order: root 1, orphan 2, then x and y at 3 by name. Seconds add
    // up the tree, so root has 1 + 10 + 100 = 111. Orphan's parent is not in the list, so it sits
    // at the top. x and y form a cycle and both are listed at the top, x holding 5 + below's 50 =
    // 55 and y only its own 20. The unassigned 7 s belong to no node.
    std::vector<Project> projects{named("root", "Root"),
                                  named("child", "Child", 1, "root"),
                                  named("leaf", "Leaf", 1, "child"),
                                  named("orphan", "Orphan", 2, "archived-parent"),
                                  named("x", "X", 3, "y"),
                                  named("y", "Y", 3, "x"),
                                  named("below", "Below", 1, "x")};
    ProjectSeconds seconds{{"root", 1}, {"child", 10}, {"leaf", 100}, {std::nullopt, 7},
                           {"x", 5}, {"y", 20}, {"below", 50}};
    auto nodes = ProjectQueries::tree(projects, seconds, "en_US");
    ASSERT_EQ(order(nodes), (std::vector<std::string>{"root", "orphan", "x", "y"}));
    EXPECT_EQ(nodes[2].totalSeconds, 55);
    EXPECT_EQ(nodes[3].totalSeconds, 20);
    const ProjectNode& root = nodes[0];
    EXPECT_EQ(root.directSeconds, 1);
    EXPECT_EQ(root.totalSeconds, 111);
    ASSERT_TRUE(root.children);
    const ProjectNode& child = root.children->front();
    EXPECT_EQ(child.directSeconds, 10);
    EXPECT_EQ(child.totalSeconds, 110);
    const ProjectNode& leaf = child.children->front();
    EXPECT_EQ(leaf.children, std::nullopt);
    EXPECT_EQ(leaf.totalSeconds, 100);
    // A node without seconds has 0, and a node without children has no children list rather than
    // an empty one.
    EXPECT_EQ(nodes[1].directSeconds, 0);
    EXPECT_EQ(nodes[1].children, std::nullopt);

    // Flattening walks depth first, each node before its children, with depth counted from 0 or
    // from the start depth given as the second argument.
    auto flat = ProjectQueries::flattened(nodes);
    std::vector<std::pair<std::string, int>> pairs;
    for (const auto& entry : flat) pairs.emplace_back(entry.project.id, entry.depth);
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, int>>{{"root", 0},
                                                                {"child", 1},
                                                                {"leaf", 2},
                                                                {"orphan", 0},
                                                                {"x", 0},
                                                                {"below", 1},
                                                                {"y", 0}}));
    EXPECT_EQ(ProjectQueries::flattened(nodes, 2).front().depth, 2);

    // A project can never be its own descendant, even through a self link: it is listed once.
    auto self = ProjectQueries::tree({named("self", "Self", 1, "self")}, {}, "en_US");
    ASSERT_EQ(order(self), std::vector<std::string>{"self"});
    EXPECT_EQ(self.front().children, std::nullopt);
}

}  // namespace
}  // namespace kelto
