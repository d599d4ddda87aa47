/*
 * Derives the header's text. It joins the ancestor path of a project, at most kPathNames names and
 * top-most first. It also picks the archive menu title for the current archived state.
 */
#include "mainwindow/projects/project_detail_header.h"

#include <deque>
#include <unordered_map>

namespace kelto::ProjectDetail {

std::optional<std::string> parentPath(const Project& project,
                                      const std::vector<Project>& allProjects) {
    std::unordered_map<std::string_view, const Project*> byID;
    for (const Project& p : allProjects) byID.emplace(p.id, &p);
    auto parentOf = [&](const Project& p) -> const Project* {
        if (!p.parentID) return nullptr;
        auto it = byID.find(*p.parentID);
        return it == byID.end() ? nullptr : it->second;
    };
    std::deque<std::string_view> names;
    // Walks the parent links upward and prepends each name, so a project under B under A yields
    // [A, B]; the kPathNames cap also stops a parent cycle from looping forever.
    for (const Project* a = parentOf(project); a && names.size() < kPathNames; a = parentOf(*a)) {
        names.push_front(a->name);
    }
    if (names.empty()) return std::nullopt;
    std::string path(names.front());
    for (std::size_t i = 1; i < names.size(); ++i) {
        path += " \u203A ";
        path += names[i];
    }
    return path;
}

std::string_view archiveActionTitle(bool archived) {
    return archived ? "Unarchive" : "Archive";
}

}  // namespace kelto::ProjectDetail
