#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "core/project.h"
#include "mainwindow/projects/projects_screen_model.h"
#include "projects/project_suggestions.h"

namespace kelto {

// One row of the project list, with the texts it shows. Only project rows can be selected.
struct ProjectListRow {
    enum class Kind { header, suggestion, emptyText, project, unassigned };

    Kind kind = Kind::header;
    // Unique in the list: "header:<title>", "suggestion:<root>", "empty", "project:<id>",
    // "unassigned".
    QString key;
    // The header or empty text, "Unassigned", the project's name as it is, or a suggestion's
    // "Create a project for %@?".
    QString title;
    // The time shown at the trailing edge; empty for none. A suggestion's second line.
    QString detail;
    // A suggestion's root as it is, shown middle-truncated.
    QString caption;
    // Project rows: the project (for its swatch) and whether it is drawn secondary (archived).
    std::optional<Project> project;
    std::optional<ProjectSuggestion> suggestion;
    bool secondary = false;
    // Sub-projects of a project row, shown under a disclosure control.
    std::vector<ProjectListRow> children;

    bool selectable() const { return kind == Kind::project; }
    bool operator==(const ProjectListRow&) const = default;
};

// The list top to bottom: "Suggestions" with its rows when there are any; "Projects" with the
// empty text (once loaded and without active projects), the active tree and the unassigned
// row when it has time; "Archived" with its tree when there is one.
std::vector<ProjectListRow> projectListRows(const ProjectsScreenModel::State& state);

// The tree's indentation per level: a full step while the deepest row's indent stays within
// that of about a dozen levels, less beyond, so deep names keep their room in the column.
int projectListIndentation(const std::vector<ProjectListRow>& rows);

}  // namespace kelto
