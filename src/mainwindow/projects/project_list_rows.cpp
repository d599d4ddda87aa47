/*
 * Builds the rows the project tree shows from the screen state, and works out how far the tree
 * indents each level. Every row gets a key prefixed by its kind, which the list model uses to
 * match old and new rows. Project rows are built recursively, so sub-projects nest under their
 * parent as children. The indentation is derived from the nesting depth of a built row list, so
 * callers build the rows first and pass the same vector to both.
 */
#include "mainwindow/projects/project_list_rows.h"

#include <algorithm>

#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"

namespace kelto {
namespace {

// The key is built from the untranslated title, so it stays the same in every language while the
// shown title is localized.
ProjectListRow header(const char* title) {
    ProjectListRow row;
    row.kind = ProjectListRow::Kind::header;
    row.title = kit::L(title);
    row.key = QStringLiteral("header:") + title;
    return row;
}

// Sub-projects get the parent's secondary flag, so every row of an archived tree is drawn
// secondary. A total of zero seconds or less leaves detail empty, so no time is shown.
ProjectListRow projectRow(const ProjectNode& node, bool secondary) {
    ProjectListRow row;
    row.kind = ProjectListRow::Kind::project;
    row.key = QStringLiteral("project:") + kit::qtext(node.project.id);
    row.title = kit::qtext(node.project.name);
    if (node.totalSeconds > 0) row.detail = kit::format::duration(node.totalSeconds);
    row.project = node.project;
    row.secondary = secondary;
    if (node.children) {
        for (const auto& child : *node.children) row.children.push_back(projectRow(child, secondary));
    }
    return row;
}

}  // namespace

std::vector<ProjectListRow> projectListRows(const ProjectsScreenModel::State& state) {
    std::vector<ProjectListRow> rows;
    const auto& data = state.data;
    if (!data.suggestions.empty()) {
        rows.push_back(header("Suggestions"));
        for (const auto& s : data.suggestions) {
            ProjectListRow row;
            row.kind = ProjectListRow::Kind::suggestion;
            row.key = QStringLiteral("suggestion:") + kit::qtext(s.root);
            row.title = kit::L("Create a project for %@?", s.name());
            row.detail = kit::L("%@ unassigned over %lld days", kit::format::duration(s.seconds),
                                s.days);
            row.caption = kit::qtext(s.root);
            row.suggestion = s;
            rows.push_back(std::move(row));
        }
    }
    // The "Projects" header is always added, even before the data has loaded or when there is
    // nothing active.
    rows.push_back(header("Projects"));
    // The empty text waits for the load, so a list that is still loading shows only the header
    // rather than saying there are no projects.
    if (data.isLoaded && state.activeTree.empty()) {
        ProjectListRow empty;
        empty.kind = ProjectListRow::Kind::emptyText;
        empty.key = QStringLiteral("empty");
        empty.title = kit::L("No projects yet. Create one with +, or accept a suggestion.");
        empty.secondary = true;
        rows.push_back(std::move(empty));
    }
    for (const auto& node : state.activeTree) rows.push_back(projectRow(node, false));
    // Time with no project is kept under the nullopt key. The row appears only when that time is
    // positive.
    if (auto it = data.seconds.find(std::nullopt); it != data.seconds.end() && it->second > 0) {
        ProjectListRow unassigned;
        unassigned.kind = ProjectListRow::Kind::unassigned;
        unassigned.key = QStringLiteral("unassigned");
        unassigned.title = kit::L("Unassigned");
        unassigned.detail = kit::format::duration(it->second);
        unassigned.secondary = true;
        rows.push_back(std::move(unassigned));
    }
    if (!state.archivedTree.empty()) {
        rows.push_back(header("Archived"));
        for (const auto& node : state.archivedTree) rows.push_back(projectRow(node, true));
    }
    return rows;
}

namespace {

// Levels below `rows`, counting `rows` as the first.
int levels(const std::vector<ProjectListRow>& rows) {
    // Example: a top-level row whose child has one child of its own gives 1 for the grandchild, 2
    // for the child and 3 for the top row. An empty vector gives 0.
    int deepest = 0;
    for (const auto& row : rows) deepest = std::max(deepest, 1 + levels(row.children));
    return deepest;
}

}  // namespace

int projectListIndentation(const std::vector<ProjectListRow>& rows) {
    constexpr int kStep = 16;
    // Top-level rows take a step as well, for their disclosure control.
    constexpr int kMostIndent = 13 * kStep;
    // The floor of 1 keeps the division defined for an empty list. Example with 13 × 16 = 208: a
    // depth of 5 gives 41, clamped to 16; a depth of 20 gives 10; a depth of 300 gives 0, clamped
    // to 1.
    const int deepest = std::max(levels(rows), 1);
    return std::clamp(kMostIndent / deepest, 1, kStep);
}

}  // namespace kelto
