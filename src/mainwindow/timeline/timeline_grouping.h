#pragma once

#include <string>

#include "shell/ui_preferences.h"

namespace kelto {

// The picker's title of a grouping (declared with its preference).
std::string title(TimelineGrouping grouping);

}  // namespace kelto
