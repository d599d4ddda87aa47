#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/accessibility.h"
#include "platform/linux/atspi_support.h"

namespace kelto::platform::atspi {

// The attribute `name` of an element as the context readers expect it, each taken from its
// AT-SPI counterpart; none for a name without one, a failed call or a read past `timeout`
// seconds. Call under `lock()`.
std::optional<AccessibilityValue> readAttribute(AtspiAccessible* element, std::string_view name,
                                                float timeout);

// The role name the readers compare for an AT-SPI role; roles they never look for keep their
// AT-SPI name, which no reader mistakes for one of its own.
std::string roleName(AtspiRole role);

}  // namespace kelto::platform::atspi
