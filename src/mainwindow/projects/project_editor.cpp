/*
 * Pure functions behind the project editor. identity keys a request. setup derives the title, the
 * parent choices and the starting draft from a request and the loaded projects. The rest trim and
 * validate names, compare colours and label parent choices. The sheet is built from setup's result
 * and saves what finished returns.
 */
#include "mainwindow/projects/project_editor.h"

#include <algorithm>
#include <set>

#include "core/text.h"
#include "projects/project_palette.h"
#include "projects/project_tree.h"

namespace kelto {

std::string identity(const EditorRequest& request) {
    if (const auto* n = std::get_if<NewProjectRequest>(&request)) {
        // A top-level new-project request has no parent, so it yields just "new-".
        return "new-" + n->parentID.value_or("");
    }
    return "edit-" + std::get<EditProjectRequest>(request).project.id;
}

namespace ProjectEditor {
namespace {

std::vector<IndentedProject> choices(const std::vector<Project>& projects,
                                     const std::set<std::string>& excluded) {
    std::vector<Project> offered;
    for (const auto& p : projects) {
        // Archived projects and excluded ids are dropped before the tree is built and flattened
        // into indented entries.
        if (!p.archived && !excluded.contains(p.id)) offered.push_back(p);
    }
    return ProjectQueries::flattened(ProjectQueries::tree(offered, {}));
}

const Project* find(const std::vector<Project>& projects, const std::string& id) {
    auto it = std::find_if(projects.begin(), projects.end(),
                           [&](const Project& p) { return p.id == id; });
    return it == projects.end() ? nullptr : &*it;
}

}  // namespace

ProjectEditorSetup setup(const EditorRequest& request, const std::vector<Project>& projects) {
    ProjectEditorSetup s;
    if (const auto* edit = std::get_if<EditProjectRequest>(&request)) {
        const Project& p = edit->project;
        // Leaving out the project and all its descendants keeps an edit from choosing a parent
        // that would form a cycle.
        auto excluded = ProjectTree::descendantIDs(p.id, projects);
        excluded.insert(p.id);
        s.title = "Edit Project";
        s.parentChoices = choices(projects, excluded);
        s.draft = {p.name, p.colorHex, p.icon, p.parentID};
        return s;
    }
    const auto& parentID = std::get<NewProjectRequest>(request).parentID;
    // A parentID that matches no loaded project falls to the top-level branch (title "New
    // Project", a palette colour), yet the draft still carries that id below.
    const Project* parent = parentID ? find(projects, *parentID) : nullptr;
    if (parent) {
        // Counts every project with this parent, archived ones included. For example, a parent
        // with two children gives the new sub-project shade index 2.
        const auto siblings = std::count_if(projects.begin(), projects.end(), [&](const Project& p) {
            return p.parentID == parentID;
        });
        s.title = "New Sub-project";
        s.draft.colorHex =
            ProjectPalette::subProjectColor(parent->colorHex, static_cast<int>(siblings));
        s.draft.icon = parent->icon;
    } else {
        std::vector<std::string> used;
        // Every project's colour, archived ones included, goes to ProjectPalette::next.
        for (const auto& p : projects) used.push_back(p.colorHex);
        s.title = "New Project";
        s.draft.colorHex = ProjectPalette::next(used);
    }
    s.draft.parentID = parentID;
    s.parentChoices = choices(projects, {});
    return s;
}

std::string trimmedName(std::string_view name) { return text::trimmingWhitespaceAndNewlines(name); }

bool canSave(const ProjectDraft& draft) { return !trimmedName(draft.name).empty(); }

ProjectDraft finished(ProjectDraft draft) {
    draft.name = trimmedName(draft.name);
    return draft;
}

bool sameColor(std::string_view paletteHex, std::string_view draftHex) {
    return paletteHex.size() == draftHex.size() &&
           std::equal(paletteHex.begin(), paletteHex.end(), draftHex.begin(), [](char a, char b) {
               // Only ASCII a–z are folded, so "#aa00ff" matches "#AA00FF"; texts of different
               // length never match.
               auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
               return upper(a) == upper(b);
           });
}

std::string choiceLabel(const IndentedProject& choice) {
    // A negative depth clamps to zero; depth 2 gives eight spaces before the name.
    return std::string(static_cast<std::size_t>(std::max(choice.depth, 0)) * 4, ' ') +
           choice.project.name;
}

}  // namespace ProjectEditor
}  // namespace kelto
