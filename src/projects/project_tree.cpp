/*
 * Walks the parent links of an in-memory project list. Descendants come from repeated full scans
 * driven by a stack, ancestors from an id-to-project map followed upward, and cycle members from
 * one marked walk up from each project. Each function records the ids it has already taken, so a
 * parent cycle ends its walk instead of looping. The functions share no state.
 */
#include "projects/project_tree.h"

#include <algorithm>
#include <unordered_map>

namespace kelto::ProjectTree {

std::set<std::string> descendantIDs(const std::string& id, const std::vector<Project>& projects) {
    std::set<std::string> result;
    std::vector<std::string> stack{id};
    while (!stack.empty()) {
        std::string current = std::move(stack.back());
        stack.pop_back();
        for (const Project& project : projects) {
            // The insert guard pushes each project at most once. With A under B and B under A,
            // starting at A: B is taken, then A, then B is found again and nothing more is pushed.
            if (project.parentID == current && result.insert(project.id).second) {
                stack.push_back(project.id);
            }
        }
    }
    return result;
}

std::set<std::string> ancestorIDs(const std::string& id, const std::vector<Project>& projects) {
    std::unordered_map<std::string_view, const Project*> byID;
    // With duplicate ids, try_emplace keeps the first project listed.
    for (const Project& project : projects) byID.try_emplace(project.id, &project);
    std::set<std::string> result;
    auto found = byID.find(id);
    if (found == byID.end()) return result;
    const Project* current = found->second;
    while (current->parentID) {
        const std::string& parent = *current->parentID;
        // A failed insert means the chain came back to an id it already took, which is a cycle, so
        // the walk stops.
        if (!result.insert(parent).second) break;
        auto next = byID.find(parent);
        if (next == byID.end()) break;
        current = next->second;
    }
    return result;
}

std::set<std::string> onParentCycle(const std::vector<Project>& projects) {
    std::unordered_map<std::string_view, const Project*> byID;
    for (const Project& project : projects) byID.try_emplace(project.id, &project);
    // Each project is walked up once: a walk stops at a project an earlier walk passed (its
    // fate is known) or at one on its own path, which closes a cycle.
    enum class Mark { onPath, done };
    std::unordered_map<std::string_view, Mark> marks;
    std::set<std::string> result;
    std::vector<std::string_view> path;
    for (const Project& start : projects) {
        path.clear();
        const Project* current = &start;
        while (current) {
            auto mark = marks.find(current->id);
            if (mark != marks.end()) {
                if (mark->second == Mark::onPath) {
                    // The ids from the first occurrence of current to the end of the path form the
                    // cycle; those before it only lead into it. For path X, A, B where B's parent
                    // is A, only A and B are added.
                    auto first = std::find(path.begin(), path.end(), current->id);
                    for (auto it = first; it != path.end(); ++it) result.emplace(*it);
                }
                break;
            }
            marks.emplace(current->id, Mark::onPath);
            path.push_back(current->id);
            auto parent = current->parentID ? byID.find(*current->parentID) : byID.end();
            current = parent == byID.end() ? nullptr : parent->second;
        }
        // Marking the path done after the walk lets a later walk stop here without adding
        // anything.
        for (auto id : path) marks[id] = Mark::done;
    }
    return result;
}

}  // namespace kelto::ProjectTree
