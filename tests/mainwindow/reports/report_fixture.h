/*
 * Builds a Project for report tests from an id and a name, with optional colour, parent and
 * creation time, the colour defaulting to a fixed hex text.
 */
#pragma once

#include <optional>
#include <string>

#include "core/project.h"

namespace kelto::testing {

// The arguments are moved in. `created` counts seconds since 1970 and defaults to 0.
inline Project project(std::string id, std::string name, std::string color = "#FF8800",
                       std::optional<std::string> parent = std::nullopt, double created = 0) {
    Project p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.colorHex = std::move(color);
    p.parentID = std::move(parent);
    p.createdAt = dateFromSecondsSince1970(created);
    return p;
}

}  // namespace kelto::testing
