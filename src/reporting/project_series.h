#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/color.h"
#include "core/project.h"

namespace kelto {

// A project id, or none for unassigned time.
using ProjectKey = std::optional<std::string>;

// A chart colour: an sRGB colour with its opacity.
struct SeriesColor {
    Rgb rgb;
    double opacity = 1;
    bool operator==(const SeriesColor&) const = default;
};

// Labels, colours, roll-up and order of the project series of a report. Keys whose id is not
// among the projects are treated like unassigned time but keep their own key.
struct ProjectSeries {
    // The label of unassigned time; a project of that name is labelled as its second use.
    static constexpr std::string_view unassignedLabel = "Unassigned";
    // The standard system grey, faded.
    static constexpr SeriesColor unassignedColor{Rgb{142 / 255.0, 142 / 255.0, 147 / 255.0}, 0.55};

    std::map<std::string, Project> byID;  // of equal ids the first wins
    std::map<std::string, std::string> labels;

    ProjectSeries() = default;
    explicit ProjectSeries(const std::vector<Project>& projects);

    const Project* project(const ProjectKey& key) const;
    std::string label(const ProjectKey& key) const;
    SeriesColor color(const ProjectKey& key) const;
    // The top-level ancestor among the projects; a missing parent or a parent cycle ends the walk.
    ProjectKey rootID(const ProjectKey& key) const;
    // Every entry summed onto its root key.
    std::map<ProjectKey, double> rolledUp(const std::map<ProjectKey, double>& seconds) const;
    // Keys with time: projects by seconds descending, equal seconds by label, unassigned last.
    std::vector<ProjectKey> ordered(const std::map<ProjectKey, double>& seconds) const;

    struct Scale {
        std::vector<std::string> domain;
        std::vector<SeriesColor> range;
        bool operator==(const Scale&) const = default;
    };
    // The labels and colours of the keys, in their order: a chart's colour scale.
    Scale scale(const std::vector<ProjectKey>& keys) const;
};

}  // namespace kelto
