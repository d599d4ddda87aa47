#pragma once

#include <optional>

#include "reporting/project_series.h"
#include "shell/kit/colors.h"

namespace kelto {

// A chart colour before a palette is known: one of the kit's named colours (whose light and
// dark values differ) or a stored project colour, at an opacity.
struct ChartColor {
    std::optional<kit::NamedColor> named;
    Rgb rgb;
    double opacity = 1;

    static ChartColor of(kit::NamedColor color, double opacity = 1) {
        return {color, {}, opacity};
    }
    // The unassigned grey of a series is the named grey, so it follows the palette too.
    static ChartColor of(const SeriesColor& color) {
        if (color == ProjectSeries::unassignedColor) return of(kit::NamedColor::gray, color.opacity);
        return {std::nullopt, color.rgb, color.opacity};
    }

    bool operator==(const ChartColor&) const = default;
};

}  // namespace kelto
