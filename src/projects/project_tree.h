#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/project.h"

// Descendant and ancestor sets over the projects' parent links. Linear scans, meant for the few
// projects a user keeps; parent cycles end the walk instead of looping.
namespace kelto::ProjectTree {

// Every project below `id`; `id` itself only when a parent cycle leads back to it.
std::set<std::string> descendantIDs(const std::string& id, const std::vector<Project>& projects);
// Parent, grandparent and so on; empty when `id` is not in the list. A parent id missing from
// the list is the last one taken.
std::set<std::string> ancestorIDs(const std::string& id, const std::vector<Project>& projects);
// The projects on a parent cycle, one that is its own parent included: their chain reaches no
// top-level project. Projects below a cycle are not on it. Linear in the number of projects.
std::set<std::string> onParentCycle(const std::vector<Project>& projects);

}  // namespace kelto::ProjectTree
