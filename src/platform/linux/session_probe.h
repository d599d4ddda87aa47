#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <set>
#include <string>

#include "platform/linux/session_backend.h"

namespace kelto::platform {

// The well-known names on the session bus that tell which desktop runs.
inline constexpr std::array<const char*, 3> kDesktopBusNames = {
    "org.kde.KWin", "org.gnome.Mutter.IdleMonitor", "org.gnome.Shell"};

// The interfaces the compositor on WAYLAND_DISPLAY advertises; none when no compositor answers
// within `patience`.
std::optional<std::set<std::string, std::less<>>> advertisedWaylandGlobals(
    std::chrono::milliseconds patience);

// The session as it is now: its environment, the compositor's globals and the desktop's names
// on the session bus. Needs a Qt application for the bus; waits at most about `patience` for
// the compositor.
SessionFacts readSessionFacts(std::chrono::milliseconds patience = std::chrono::seconds(2));

}  // namespace kelto::platform
