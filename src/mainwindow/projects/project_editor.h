#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/project.h"
#include "projects/project_queries.h"

namespace kelto {

// The fields the project editor edits and hands on when saved.
struct ProjectDraft {
    std::string name;
    // "#" and six hexadecimal digits as a rule; a stored text that is not stays as it is.
    std::string colorHex;
    std::optional<std::string> icon;
    std::optional<std::string> parentID;
    bool operator==(const ProjectDraft&) const = default;
};

// Which editor to open: a new project (inside `parentID` when given) or an existing one.
struct NewProjectRequest {
    std::optional<std::string> parentID;
    bool operator==(const NewProjectRequest&) const = default;
};
struct EditProjectRequest {
    Project project;
    bool operator==(const EditProjectRequest&) const = default;
};
using EditorRequest = std::variant<NewProjectRequest, EditProjectRequest>;

// "new-" and the parent id (nothing after the dash at top level), or "edit-" and the id: another
// identity opens a fresh sheet with a fresh draft.
std::string identity(const EditorRequest& request);

// What the editor shows for a request over the loaded projects.
struct ProjectEditorSetup {
    // A localizable key: "New Project", "New Sub-project" or "Edit Project".
    std::string title;
    // The parents offered under "No parent (top level)", in tree order with their depth.
    std::vector<IndentedProject> parentChoices;
    ProjectDraft draft;
    bool operator==(const ProjectEditorSetup&) const = default;
};

namespace ProjectEditor {

// The project icons offered, after the no-icon cell.
inline constexpr std::string_view icons[] = {
    "folder", "briefcase", "hammer", "chevron.left.forwardslash.chevron.right", "paintbrush",
    "doc.text", "book", "graduationcap", "person.2", "megaphone", "cart", "chart.bar",
    "wrench.and.screwdriver", "leaf", "house", "star"};

// `projects` are all live projects, archived ones included, in load order. A new project takes
// the least used palette colour; a sub-project a shade of its parent's colour numbered by the
// parent's children so far (archived ones count) and the parent's icon. An edit never offers
// the project itself or anything below it as parent, so the store's refusal of a cycle is never
// met. Archived projects are never offered.
ProjectEditorSetup setup(const EditorRequest& request, const std::vector<Project>& projects);

// The name without the white space and line breaks around it.
std::string trimmedName(std::string_view name);
// Save is offered for a name that is not blank.
bool canSave(const ProjectDraft& draft);
// The draft as saved: its name trimmed.
ProjectDraft finished(ProjectDraft draft);

// Whether a palette colour is the draft's, ignoring letter case.
bool sameColor(std::string_view paletteHex, std::string_view draftHex);

// The label of a parent choice: four spaces per level, then the name as it is.
std::string choiceLabel(const IndentedProject& choice);

}  // namespace ProjectEditor
}  // namespace kelto
