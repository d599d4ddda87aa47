/*
 * Tests the ProjectTree helpers that follow parentID links through a flat list of projects:
 * descendants, ancestors, and the projects lying on a parent cycle. Each case builds the list with
 * node and compares id sets. Walks must end on cycles, and a parent id absent from the list still
 * counts as an ancestor.
 */
#include <gtest/gtest.h>

#include "projects/project_tree.h"

namespace kelto {
namespace {

// A project whose name is its id, with the given parent.
Project node(std::string id, std::optional<std::string> parent) {
    Project p;
    p.id = std::move(id);
    p.parentID = std::move(parent);
    p.name = p.id;
    return p;
}

using Ids = std::set<std::string>;

TEST(ProjectTree, DescendantsAndAncestorsFollowTheParentLinks) {
    std::vector<Project> projects{node("root", std::nullopt), node("a", "root"),
                                  node("b", "root"),          node("a1", "a"),
                                  node("a11", "a1"),          node("other", {})};
    EXPECT_EQ(ProjectTree::descendantIDs("root", projects), (Ids{"a", "b", "a1", "a11"}));
    EXPECT_EQ(ProjectTree::descendantIDs("a11", projects), Ids{});
    EXPECT_EQ(ProjectTree::ancestorIDs("a11", projects), (Ids{"a1", "a", "root"}));
    EXPECT_EQ(ProjectTree::ancestorIDs("root", projects), Ids{});
    EXPECT_EQ(ProjectTree::ancestorIDs("missing", projects), Ids{});
    // A parent that is not in the list is still an ancestor, and the walk ends there.
    EXPECT_EQ(ProjectTree::ancestorIDs("x", {node("x", "gone")}), Ids{"gone"});
}

TEST(ProjectTree, ParentCyclesEnd) {
    std::vector<Project> cycle{node("a", "b"), node("b", "a"), node("c", "a")};
    // In the a–b cycle, "a" is its own descendant through "b", and "c" hangs below "a".
    EXPECT_EQ(ProjectTree::descendantIDs("a", cycle), (Ids{"a", "b", "c"}));
    EXPECT_EQ(ProjectTree::ancestorIDs("a", cycle), (Ids{"a", "b"}));
    EXPECT_EQ(ProjectTree::ancestorIDs("c", cycle), (Ids{"a", "b"}));
    // A project that is its own parent is reported among its own descendants.
    EXPECT_EQ(ProjectTree::descendantIDs("self", {node("self", "self")}), Ids{"self"});
}

// Only projects whose parent chain returns to themselves are on a cycle. Projects merely leading
// into one, such as "below" or "t1"/"t2", are not. With a duplicated id, the entry whose parent is
// "e" closes the cycle.
TEST(ProjectTree, OnlyTheProjectsOfACycleAreOnIt) {
    const struct {
        const char* name;
        std::vector<Project> projects;
        Ids expected;
    } cases[] = {
        {"a tree", {node("r", {}), node("a", "r"), node("b", "a")}, {}},
        {"a missing parent", {node("a", "gone"), node("b", "a")}, {}},
        {"its own parent", {node("self", "self"), node("below", "self")}, {"self"}},
        {"two", {node("a", "b"), node("b", "a"), node("c", "a")}, {"a", "b"}},
        // Walked from the tail first: the path into the cycle is not on it.
        {"a tail into three", {node("t2", "t1"), node("t1", "x"), node("x", "y"), node("y", "z"),
                               node("z", "x")}, {"x", "y", "z"}},
        {"the same id twice", {node("d", "e"), node("d", {}), node("e", "d")}, {"d", "e"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProjectTree::onParentCycle(c.projects), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace kelto
