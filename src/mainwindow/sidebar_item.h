#pragma once

#include <array>
#include <string_view>

#include "core/stored_enum.h"

namespace kelto {

// The sections of the main window, in sidebar order.
enum class SidebarItem { today, timeline, apps, projects, reports, search };

template <>
struct EnumTexts<SidebarItem> {
    static constexpr std::array<std::string_view, 6> values = {"today",    "timeline", "apps",
                                                               "projects", "reports",  "search"};
};

// The row's label, as its localizable key.
std::string_view title(SidebarItem item);
// The row's symbol name, resolved by the kit's symbol table.
std::string_view systemImage(SidebarItem item);

}  // namespace kelto
