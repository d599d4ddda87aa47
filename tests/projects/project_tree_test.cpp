#include <gtest/gtest.h>

#include "projects/project_tree.h"

namespace kelto {
namespace {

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
    EXPECT_EQ(ProjectTree::descendantIDs("a", cycle), (Ids{"a", "b", "c"}));
    EXPECT_EQ(ProjectTree::ancestorIDs("a", cycle), (Ids{"a", "b"}));
    EXPECT_EQ(ProjectTree::ancestorIDs("c", cycle), (Ids{"a", "b"}));
    EXPECT_EQ(ProjectTree::descendantIDs("self", {node("self", "self")}), Ids{"self"});
}

}  // namespace
}  // namespace kelto
