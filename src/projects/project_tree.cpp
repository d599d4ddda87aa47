#include "projects/project_tree.h"

#include <unordered_map>

namespace kelto::ProjectTree {

std::set<std::string> descendantIDs(const std::string& id, const std::vector<Project>& projects) {
    std::set<std::string> result;
    std::vector<std::string> stack{id};
    while (!stack.empty()) {
        std::string current = std::move(stack.back());
        stack.pop_back();
        for (const Project& project : projects) {
            if (project.parentID == current && result.insert(project.id).second) {
                stack.push_back(project.id);
            }
        }
    }
    return result;
}

std::set<std::string> ancestorIDs(const std::string& id, const std::vector<Project>& projects) {
    std::unordered_map<std::string_view, const Project*> byID;
    for (const Project& project : projects) byID.try_emplace(project.id, &project);
    std::set<std::string> result;
    auto found = byID.find(id);
    if (found == byID.end()) return result;
    const Project* current = found->second;
    while (current->parentID) {
        const std::string& parent = *current->parentID;
        if (!result.insert(parent).second) break;
        auto next = byID.find(parent);
        if (next == byID.end()) break;
        current = next->second;
    }
    return result;
}

}  // namespace kelto::ProjectTree
