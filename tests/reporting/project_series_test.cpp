/*
 * Tests ProjectSeries, built from a list of projects. It gives labels that tell equal names apart,
 * colours parsed from hex, root lookup along parents, seconds rolled up to roots, ordering by
 * seconds and a chart scale. The absent key and unknown ids read as unassigned. project() builds a
 * Project with a valid default colour.
 */
#include <gtest/gtest.h>

#include "reporting/project_series.h"

namespace kelto {
namespace {

// created is in seconds since 1970; only its order between projects matters for labels.
Project project(std::string id, std::string name, double created,
                std::optional<std::string> parent = std::nullopt, std::string color = "#FF8800") {
    Project p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.createdAt = dateFromSecondsSince1970(created);
    p.parentID = std::move(parent);
    p.colorHex = std::move(color);
    return p;
}

TEST(ProjectSeries, LabelsTellEqualNamesApartInCreationOrder) {
    using Labels = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        std::vector<Project> projects;
        Labels labels;
    } cases[] = {
        {"A B A A, given out of order",
         {project("4", "A", 40), project("2", "B", 20), project("1", "A", 10),
          project("3", "A", 30)},
         {{"1", "A"}, {"2", "B"}, {"3", "A (2)"}, {"4", "A (3)"}}},
        {"equal creation: smaller id first",
         {project("b", "A", 10), project("a", "A", 10)},
         {{"a", "A"}, {"b", "A (2)"}}},
        {"named like unassigned time", {project("u", "Unassigned", 10)}, {{"u", "Unassigned (2)"}}},
        {"counted per name only",
         {project("1", "A (2)", 5), project("2", "A", 10), project("3", "A", 20),
          project("4", "a", 30)},
         {{"1", "A (2)"}, {"2", "A"}, {"3", "A (2)"}, {"4", "a"}}},
        {"a repeated id: the first wins, and takes no count",
         {project("x", "A", 10), project("x", "A", 5), project("y", "A", 20),
          project("x", "Other", 1)},
         {{"x", "A"}, {"y", "A (2)"}}},
    };
    // Rules the cases show: equal names are numbered by creation time, then by smaller id; the
    // first keeps the bare name and later ones get " (n)". Only exact names count, so "a" is
    // separate and an existing "A (2)" reserves nothing. A name equal to the unassigned label
    // starts at "(2)". For a repeated id, only the first entry in the list is used.
    for (const auto& c : cases) {
        ProjectSeries series(c.projects);
        EXPECT_EQ(series.labels, c.labels) << c.name;
    }
    // The later "x" is dropped even though it was created earlier; byID keeps the first entry
    // given.
    ProjectSeries series({project("x", "A", 10), project("x", "B", 5)});
    EXPECT_EQ(series.project("x")->name, "A");
    EXPECT_EQ(series.byID.size(), 1u);
}

TEST(ProjectSeries, UnknownKeysReadAsUnassigned) {
    ProjectSeries series({project("p", "P", 1, std::nullopt, "#00FF00")});
    // Both the absent key and an id with no project give the unassigned label, colour, no root and
    // a null project.
    for (const ProjectKey& key : {ProjectKey{}, ProjectKey{"gone"}}) {
        EXPECT_EQ(series.label(key), "Unassigned");
        EXPECT_EQ(series.color(key), ProjectSeries::unassignedColor);
        EXPECT_EQ(series.rootID(key), std::nullopt);
        EXPECT_EQ(series.project(key), nullptr);
    }
    EXPECT_EQ(series.label("p"), "P");
    // Hex channels become fractions from 0 to 1, with opacity 1.
    EXPECT_EQ(series.color("p"), (SeriesColor{Rgb{0, 1, 0}, 1}));
    // A series built with no projects reads every id as unassigned.
    EXPECT_EQ(ProjectSeries().label("p"), "Unassigned");
}

TEST(ProjectSeries, InvalidColoursFallBackToTheUnassignedGrey) {
    // Only "#" followed by six hex digits is accepted; short, empty, unprefixed, space-led,
    // eight-digit and double-'#' values all fall back.
    for (const char* hex : {"#FFF", "", "GG0000", " #FF8800", "#FF8800AA", "##FF880"}) {
        ProjectSeries series({project("p", "P", 1, std::nullopt, hex)});
        EXPECT_EQ(series.color("p"), ProjectSeries::unassignedColor) << hex;
    }
    EXPECT_EQ(ProjectSeries::unassignedColor.opacity, 0.55);
}

TEST(ProjectSeries, RootsEndAtMissingParentsAndCycles) {
    ProjectSeries series({
        project("top", "Top", 1),
        project("mid", "Mid", 2, "top"),
        project("leaf", "Leaf", 3, "mid"),
        project("orphan", "Orphan", 4, "deleted"),
        project("a", "A", 5, "b"),
        project("b", "B", 6, "a"),
        project("self", "Self", 7, "self"),
        project("tail", "Tail", 8, "a"),
    });
    // The walk up the parents stops at a missing parent or before a repeated project, so in the
    // cycle a→b→a the root of a is b, and tail→a→b also ends at b.
    const std::pair<const char*, const char*> cases[] = {
        {"top", "top"}, {"mid", "top"}, {"leaf", "top"},  {"orphan", "orphan"},
        {"a", "b"},     {"b", "a"},     {"self", "self"}, {"tail", "b"},
    };
    for (const auto& [key, root] : cases) EXPECT_EQ(series.rootID(key), ProjectKey(root)) << key;

    std::map<ProjectKey, double> seconds{{std::nullopt, 10}, {"leaf", 5},   {"mid", 3}, {"gone", 2},
                                         {"top", -1},        {"orphan", 0}, {"a", 4},   {"b", 1}};
    // Worked: unassigned is 10 + 2 from the unknown "gone" = 12; top is leaf 5 + mid 3 + top −1 =
    // 7; a's 4 goes to its root b, and b's 1 to its root a. A zero entry stays.
    std::map<ProjectKey, double> rolled{
        {std::nullopt, 12}, {"top", 7}, {"orphan", 0}, {"b", 4}, {"a", 1}};
    EXPECT_EQ(series.rolledUp(seconds), rolled);
}

TEST(ProjectSeries, OrderPutsProjectsBySecondsThenLabelAndUnassignedLast) {
    // Ids sort opposite to their labels.
    ProjectSeries series(
        {project("z", "P", 1), project("y", "Q", 2), project("x", "R", 3), project("w", "S", 4)});
    std::map<ProjectKey, double> seconds{{std::nullopt, 500}, {"z", 100},  {"y", 100}, {"x", 0},
                                         {"w", 300},          {"gone", -3}};
    // The unassigned key comes last despite having the most seconds, and keys with zero or
    // negative seconds are left out. z and y tie at 100 and are ordered by label, so P comes
    // before Q.
    EXPECT_EQ(series.ordered(seconds), (std::vector<ProjectKey>{"w", "z", "y", std::nullopt}));
    // An unknown id is a present key: before none, by its seconds.
    EXPECT_EQ(series.ordered({{std::nullopt, 500}, {"gone", 1}}),
              (std::vector<ProjectKey>{"gone", std::nullopt}));
}

TEST(ProjectSeries, ScaleFollowsTheGivenKeys) {
    ProjectSeries series({project("p", "P", 1, std::nullopt, "#0000FF")});
    // An empty key list gives an empty domain and range.
    EXPECT_EQ(series.scale({}), ProjectSeries::Scale{});
    // Domain labels and range colours follow the given keys one by one, keeping duplicates and
    // their order.
    auto scale = series.scale({std::nullopt, "p", "p"});
    EXPECT_EQ(scale.domain, (std::vector<std::string>{"Unassigned", "P", "P"}));
    EXPECT_EQ(scale.range, (std::vector<SeriesColor>{ProjectSeries::unassignedColor,
                                                     SeriesColor{Rgb{0, 0, 1}, 1},
                                                     SeriesColor{Rgb{0, 0, 1}, 1}}));
}

}  // namespace
}  // namespace kelto
