#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/stored_enum.h"

namespace kelto {

// One chronological lane, or one lane per app; stored in the preferences as its text.
enum class TimelineGrouping { chronological, byApp };

template <>
struct EnumTexts<TimelineGrouping> {
    static constexpr std::array<std::string_view, 2> values = {"chronological", "byApp"};
};

// The picker's title of a case.
std::string title(TimelineGrouping grouping);

}  // namespace kelto
