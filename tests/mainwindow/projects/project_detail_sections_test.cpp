/*
 * Exercises the pure ProjectDetail helpers without a database: parentPath for the header line,
 * subprojectIDs and includedIDs for the sub-project toggle, subprojectRows for the sub-project
 * section, and figures for the app and context sums. Each test states its tree and times inline
 * through the two local builders.
 */
#include <gtest/gtest.h>

#include "mainwindow/projects/project_detail_data.h"
#include "mainwindow/projects/project_detail_header.h"
#include "mainwindow/projects/project_detail_sections.h"

namespace kelto {
namespace {

// The name is chosen before the id is moved from, because an empty name falls back to the id;
// swapping the two lines would leave such names empty.
Project project(std::string id, std::optional<std::string> parent = std::nullopt,
                std::string name = {}) {
    Project p;
    p.name = name.empty() ? id : std::move(name);
    p.id = std::move(id);
    p.parentID = std::move(parent);
    return p;
}

// Start is an offset in seconds from a fixed instant, and the end is start plus length. The id
// joins app and start, so segments of one app at different starts get different ids. Only a given
// title gives the segment a window-title context.
TimelineSegment segment(std::string app, double start, double seconds,
                        std::optional<std::string> projectID = std::nullopt,
                        std::optional<std::string> title = std::nullopt) {
    TimelineSegment s;
    s.id = app + std::to_string(start);
    s.appID = "org.example." + app;
    s.appName = app;
    s.startedAt = dateFromSecondsSince1970(1'700'000'000 + start);
    s.endedAt = s.startedAt + seconds;
    s.projectID = std::move(projectID);
    if (title) {
        s.contextType = ContextType::title;
        s.contextValue = title;
    }
    return s;
}

TEST(ProjectDetailHeader, NamesTheNearestTenAncestors) {
    // A (top) to K (the parent of L): eleven ancestors.
    std::vector<Project> chain;
    std::optional<std::string> parent;
    // Each letter's parent is the letter before, so chain[11] is L with A to K above it; its
    // expected path drops A, the farthest, and keeps B to K.
    for (char c = 'A'; c <= 'L'; ++c) {
        chain.push_back(project(std::string(1, c), parent));
        parent = std::string(1, c);
    }
    // Two projects that are each other's parent: the walk up never reaches a top, yet the path
    // still stops after ten names and ends with Y, the parent of X.
    const std::vector<Project> cycle = {project("X", "Y"), project("Y", "X")};
    struct Case {
        std::string name;
        Project shown;
        std::vector<Project> all;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"top level", chain[0], chain, std::nullopt},
        {"parent deleted", project("orphan", "gone"), chain, std::nullopt},
        {"one level", chain[1], chain, "A"},
        {"eleven ancestors", chain[11], chain,
         "B \u203A C \u203A D \u203A E \u203A F \u203A G \u203A H \u203A I \u203A J \u203A K"},
        {"cycle", cycle[0], cycle,
         "X \u203A Y \u203A X \u203A Y \u203A X \u203A Y \u203A X \u203A Y \u203A X \u203A Y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProjectDetail::parentPath(c.shown, c.all), c.expected) << c.name;
    }
}

// The toggle adds every project below, at any depth; a loop in the parent links ends and never
// makes a project its own sub-project.
TEST(ProjectDetailData, IncludesTheSubtreeOnlyWithTheToggle) {
    // x and y are each other's parent and z hangs under x, so the walk down from x reaches y and z
    // and then comes back to x.
    const std::vector<Project> tree = {project("p"), project("c", "p"), project("g", "c"),
                                       project("x", "y"), project("y", "x"), project("z", "x")};
    struct Case {
        std::string shown;
        bool toggle;
        std::set<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"p", true, {"p", "c", "g"}}, {"p", false, {"p"}}, {"g", true, {"g"}},
        {"x", true, {"x", "y", "z"}}, {"x", false, {"x"}},
    };
    for (const auto& c : cases) {
        const auto below = ProjectDetail::subprojectIDs(c.shown, tree);
        // The shown project is not among its own sub-projects even when a loop leads back to it;
        // includedIDs adds it back.
        EXPECT_FALSE(below.contains(c.shown)) << c.shown;
        EXPECT_EQ(ProjectDetail::includedIDs(c.shown, below, c.toggle), c.expected) << c.shown;
    }
}

TEST(ProjectDetailSections, ListsTimeAssignedToEachProjectOfTheSubtree) {
    // P > C > G, and P > D; C has no time of its own, D ties with P.
    Project archived = project("d", "p");
    archived.archived = true;
    const std::vector<Project> all = {project("p"), project("c", "p"), project("g", "c"),
                                      archived, project("other")};
    const std::set<std::string> below = {"c", "d", "g"};
    // Seconds are keyed by project id. Time of a project outside the subtree ("other") and
    // unassigned time under the empty id are ignored, and c, with no time, gets no row. Rows go
    // largest first; on the 600 s tie the project's own row precedes d, although "d" sorts before
    // "p" by id. The archived d is still listed.
    auto rows = ProjectDetail::subprojectRows(
        "p", all, below, {{"p", 600}, {"d", 600}, {"g", 900}, {"other", 5000}, {"", 100}});
    std::vector<std::tuple<std::string, double, bool>> shown;
    for (const auto& r : rows) shown.emplace_back(r.project.id, r.seconds, r.direct);
    EXPECT_EQ(shown, (std::vector<std::tuple<std::string, double, bool>>{
                         {"g", 900, false}, {"p", 600, true}, {"d", 600, false}}));

    // Two others on a tie come by id; the project's own row only with time of its own.
    rows = ProjectDetail::subprojectRows("p", all, below, {{"g", 60}, {"d", 60}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].project.id, "d");
    EXPECT_EQ(rows[1].project.id, "g");

    // With no time at all the section has no rows, not even the project's own.
    EXPECT_TRUE(ProjectDetail::subprojectRows("p", all, below, {}).empty());
}

TEST(ProjectDetailSections, SumsAppsAndContextsOfThePeriod) {
    const Calendar calendar("Europe/Berlin");
    std::vector<TimelineSegment> segments;
    // Eight apps with time: the two with least time are left out.
    for (int i = 0; i < 7; ++i) {
        // App i gets 100 × (i + 1) seconds under project p with its own title, so app0 to app6
        // hold 100 to 700 s, together the 2 800 s expected for p.
        segments.push_back(segment("app" + std::to_string(i), i * 1000.0, 100.0 * (i + 1), "p",
                                   "title " + std::to_string(i)));
    }
    // One app under two names: the earliest segment's name is shown.
    segments.push_back(segment("app6", 9000, 50));
    segments.back().appName = "Renamed";
    // Five web sites, the first with 25 addresses.
    for (int site = 0; site < 5; ++site) {
        for (int page = 0; page < (site == 0 ? 25 : 2); ++page) {
            // Each page lasts 10 × (5 − site) + page seconds: site0 sums 25 × 50 + 300 = 1 550 s,
            // site1 81, site2 61, site3 41 and site4 21, so the browser's 1 754 s leads the apps.
            auto s = segment("browser", 20000 + site * 1000 + page * 10, 10.0 * (5 - site) + page);
            s.contextType = ContextType::url;
            s.contextDomain = "site" + std::to_string(site) + ".example";
            s.contextValue = "https://" + *s.contextDomain + "/" + std::to_string(page);
            segments.push_back(s);
        }
    }
    const auto figures = ProjectDetail::figures({Period::day, segments.front().startedAt}, {},
                                                segments, calendar);
    // Apps ranked: browser 1 754, app6 700 + 50 = 750, then app5 to app2; app1 and app0 fall below
    // the six kept.
    ASSERT_EQ(figures.apps.size(), 6u);
    EXPECT_EQ(figures.apps.front().appName, "browser");
    EXPECT_EQ(figures.apps[1].appID, "org.example.app6");
    EXPECT_EQ(figures.apps[1].appName, "app6");
    EXPECT_EQ(figures.apps[1].seconds, 750);
    EXPECT_EQ(figures.apps.back().appID, "org.example.app2");

    // The window titles (2 850 s), then the sites by time; the fifth and sixth group are left out.
    ASSERT_EQ(figures.groups.size(), 4u);
    EXPECT_EQ(figures.groups[0].key, std::nullopt);
    EXPECT_EQ(figures.groups[1].key, "site0.example");
    EXPECT_EQ(figures.groups[1].items.size(), 20u);
    EXPECT_EQ(figures.groups[3].key, "site2.example");
    EXPECT_TRUE(figures.hasActivity);
    EXPECT_EQ(figures.secondsByProject.at("p"), 2800);
}

TEST(ProjectDetailSections, KeepsTwentyOfTenThousandContexts) {
    std::vector<TimelineSegment> segments;
    // Each of the 10 000 segments has its own title and lasts 5 s, so the single title group sums
    // 50 000 s while listing only twenty items.
    for (int i = 0; i < 10000; ++i) segments.push_back(segment("editor", i * 10, 5, "p", "doc " + std::to_string(i)));
    const auto figures = ProjectDetail::figures({Period::week, segments.front().startedAt}, {},
                                                segments, Calendar("Europe/Berlin"));
    ASSERT_EQ(figures.groups.size(), 1u);
    EXPECT_EQ(figures.groups[0].key, std::nullopt);  // window titles: "Windows"
    EXPECT_EQ(figures.groups[0].seconds, 50000);
    EXPECT_EQ(figures.groups[0].items.size(), 20u);
}

}  // namespace
}  // namespace kelto
