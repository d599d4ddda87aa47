#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "projects/project_queries.h"

class QMenu;

// The content of every "Assign to Project" menu: the projects indented four spaces per level
// ("No projects yet" when there are none), a divider and "Let Rules Decide".
namespace kelto::ProjectMenuItems {

using OnAssign = std::function<void(const std::optional<std::string>& projectID)>;

// The title of a choice: four spaces per level of depth, then the name.
std::string title(const IndentedProject& choice);

void fill(QMenu& menu, const std::vector<IndentedProject>& choices, OnAssign onAssign);

}  // namespace kelto::ProjectMenuItems
