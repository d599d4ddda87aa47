#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "tracking/activity_context.h"

namespace kelto {

// Readable failures; every test that compares contexts includes this, so all agree on it.
inline void PrintTo(const ActivityContext& c, std::ostream* os) {
    auto text = [](const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "none"; };
    *os << "{" << static_cast<int>(c.type) << ", " << text(c.value) << ", " << text(c.domain)
        << ", " << text(c.root) << ", " << text(c.windowTitle) << "}";
}

}  // namespace kelto
