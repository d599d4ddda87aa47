#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/project.h"
#include "projects/project_queries.h"

namespace kelto {

// The project totals list of a report: the project tree with only the nodes that have time,
// each level by total (largest first, equal totals in tree order), the unassigned seconds and
// the one scale every bar of the list is measured against.
struct ProjectTotals {
    // One line of the list as shown with some rows expanded.
    struct Line {
        enum class Kind { project, directly, unassigned };
        Kind kind = Kind::project;
        // None on the unassigned line.
        std::optional<Project> project;
        // Levels below the top: 18 points of indentation each.
        int depth = 0;
        double seconds = 0;
        // seconds / maxSeconds.
        double fraction = 0;
        // A project line with listed children shows its chevron.
        bool expandable = false;
        bool expanded = false;
        bool operator==(const Line&) const = default;
    };

    // Listed top-level nodes; a node's children are its listed ones, none when it has none.
    std::vector<ProjectNode> nodes;
    double unassignedSeconds = 0;
    // At least 1.
    double maxSeconds = 1;

    bool operator==(const ProjectTotals&) const = default;

    // Seconds under an id that is not among the projects count nowhere; only the absent id is
    // unassigned.
    static ProjectTotals make(const std::vector<Project>& projects, const ProjectSeconds& seconds);

    // "Nothing tracked in this period." instead of the list.
    bool isEmpty() const { return nodes.empty() && !(unassignedSeconds > 0); }
    // The lines in display order with the projects of `expanded` open; an expanded row keeps
    // showing its own time when its children lost theirs.
    std::vector<Line> lines(const std::set<std::string>& expanded) const;
    // `expanded` without the rows that are no longer shown: a row that leaves the list loses its
    // state, as does every row inside it.
    std::set<std::string> kept(const std::set<std::string>& expanded) const;
    // `expanded` after toggling the project: collapsing forgets the state of every row below it.
    std::set<std::string> toggled(std::set<std::string> expanded,
                                  const std::string& projectID) const;
};

}  // namespace kelto
