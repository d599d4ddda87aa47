/*
 * Builds and reshapes the report's project totals tree. `make` takes the project tree with
 * seconds, prunes and sorts it, and fixes the bar scale. `lines` flattens the tree for a given set
 * of expanded ids. `kept` and `toggled` derive new expanded sets from that same flattening, so the
 * expansion state only ever names rows that are actually shown.
 */
#include "mainwindow/reports/project_totals.h"

#include <algorithm>

namespace kelto {
namespace {

// Keeps the nodes with time, largest total first; a stable sort keeps the tree's order of equals.
std::vector<ProjectNode> listed(std::vector<ProjectNode> nodes) {
    // The `!(x > 0)` test drops zero, negative and NaN totals alike.
    std::erase_if(nodes, [](const ProjectNode& n) { return !(n.totalSeconds > 0); });
    std::stable_sort(nodes.begin(), nodes.end(), [](const ProjectNode& a, const ProjectNode& b) {
        return a.totalSeconds > b.totalSeconds;
    });
    for (auto& node : nodes) {
        if (!node.children) continue;
        // Children are pruned and sorted recursively. A node whose children all drop out loses its
        // children entirely, so its line shows no chevron.
        node.children = listed(std::move(*node.children));
        if (node.children->empty()) node.children.reset();
    }
    return nodes;
}

// Depth-first search through the whole tree, returning the first node with the id.
const ProjectNode* find(const std::vector<ProjectNode>& nodes, const std::string& id) {
    for (const auto& node : nodes) {
        if (node.id() == id) return &node;
        if (node.children) {
            if (const auto* found = find(*node.children, id)) return found;
        }
    }
    return nullptr;
}

// Removes the node and every descendant from the expanded set.
void forget(const ProjectNode& node, std::set<std::string>& expanded) {
    expanded.erase(node.id());
    if (!node.children) return;
    for (const auto& child : *node.children) forget(child, expanded);
}

}  // namespace

ProjectTotals ProjectTotals::make(const std::vector<Project>& projects,
                                  const ProjectSeconds& seconds) {
    ProjectTotals out;
    out.nodes = listed(ProjectQueries::tree(projects, seconds));
    // Only the key with no project id counts as unassigned.
    if (const auto found = seconds.find(std::nullopt); found != seconds.end()) {
        out.unassignedSeconds = found->second;
    }
    double largest = 0;
    for (const auto& node : out.nodes) largest = std::max(largest, node.totalSeconds);
    // The floor of 1 keeps the fractions finite when nothing was tracked. With a top node of 3600
    // s and 7200 s unassigned, the scale is 7200, so that node's bar is 0.5.
    out.maxSeconds = std::max({largest, out.unassignedSeconds, 1.0});
    return out;
}

std::vector<ProjectTotals::Line> ProjectTotals::lines(const std::set<std::string>& expanded) const {
    std::vector<Line> out;
    // The lambda takes itself as a parameter so it can recurse. Children are visited only when
    // their parent is open.
    auto add = [&](auto& self, const ProjectNode& node, int depth) -> void {
        const bool open = expanded.contains(node.id());
        out.push_back({Line::Kind::project, node.project, depth, node.totalSeconds,
                       node.totalSeconds / maxSeconds, node.children.has_value(), open});
        if (!open) return;
        if (node.children) {
            for (const auto& child : *node.children) self(self, child, depth + 1);
        }
        // The "directly" line comes after the children and only when the project has time of its
        // own.
        if (node.directSeconds > 0) {
            out.push_back({Line::Kind::directly, node.project, depth + 1, node.directSeconds,
                           node.directSeconds / maxSeconds, false, false});
        }
    };
    for (const auto& node : nodes) add(add, node, 0);
    if (unassignedSeconds > 0) {
        out.push_back({Line::Kind::unassigned, std::nullopt, 0, unassignedSeconds,
                       unassignedSeconds / maxSeconds, false, false});
    }
    return out;
}

// An id survives only if its line appears and is open. An id that is open but sits under a
// collapsed or removed parent is dropped.
std::set<std::string> ProjectTotals::kept(const std::set<std::string>& expanded) const {
    std::set<std::string> out;
    for (const auto& line : lines(expanded)) {
        if (line.kind == Line::Kind::project && line.expanded) out.insert(line.project->id);
    }
    return out;
}

std::set<std::string> ProjectTotals::toggled(std::set<std::string> expanded,
                                             const std::string& projectID) const {
    // Opening only adds the id. Closing also forgets every open descendant.
    if (!expanded.contains(projectID)) {
        expanded.insert(projectID);
        return expanded;
    }
    if (const auto* node = find(nodes, projectID)) {
        forget(*node, expanded);
    } else {
        // An id that is not in the tree is just removed.
        expanded.erase(projectID);
    }
    return expanded;
}

}  // namespace kelto
