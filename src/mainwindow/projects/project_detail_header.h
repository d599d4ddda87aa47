#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/project.h"

namespace kelto::ProjectDetail {

// At most this many ancestors are named; a loop in the parent links ends there too.
inline constexpr std::size_t kPathNames = 10;

// The project's ancestors, top-most first, joined by " › "; none for a top-level project or one
// whose parent is not among `allProjects`. With more ancestors the nearest ten are named.
std::optional<std::string> parentPath(const Project& project,
                                      const std::vector<Project>& allProjects);

// The action menu's item that flips the project's archived state (a localizable key).
std::string_view archiveActionTitle(bool archived);

}  // namespace kelto::ProjectDetail
