#pragma once

#include <optional>
#include <string>

namespace kelto::platform::atspi {

// The window an application last showed in the active state, by the application's bus name and
// the window's object path. Only the application read last is kept. Call under `lock()`.
void noteActiveFrame(const std::string& busName, const std::string& path);
std::optional<std::string> lastActiveFrame(const std::string& busName);

}  // namespace kelto::platform::atspi
