#pragma once

#include <optional>
#include <set>
#include <string>

namespace kelto::platform {

// What the session offers the program to watch windows and idle time with, as read at start.
struct SessionFacts {
    // XDG_SESSION_TYPE ("x11", "wayland", "tty"…); none when unset.
    std::optional<std::string> sessionType;
    // Whether a Wayland compositor answered on WAYLAND_DISPLAY.
    bool waylandReachable = false;
    // Whether DISPLAY names an X display (X11, or XWayland inside a Wayland session).
    bool xDisplay = false;
    // The interfaces the Wayland compositor advertises.
    std::set<std::string, std::less<>> globals;
    // The well-known names on the session bus that tell which desktop runs.
    std::set<std::string, std::less<>> busNames;

    bool operator==(const SessionFacts&) const = default;
};

// Where the front window comes from.
enum class WindowSource {
    // EWMH on the X display; on a Wayland session this sees X applications only.
    x11,
    // zwlr_foreign_toplevel_manager_v1 (Sway, Hyprland, Wayfire, labwc, river).
    wlroots,
    // The accessibility bus's active frame (Mutter).
    gnome,
    // A KWin script reporting to the program's own bus object.
    kde,
    none,
};

// Where the time since the last input comes from.
enum class IdleSource {
    x11ScreenSaver,
    extIdleNotifier,
    kdeIdle,
    mutterIdleMonitor,
    // The user counts as present.
    none,
};

struct SessionBackend {
    WindowSource windows = WindowSource::none;
    IdleSource idle = IdleSource::none;

    bool operator==(const SessionBackend&) const = default;
};

// The backends for a session: X11 for X11 sessions; on Wayland the toplevel protocol where the
// compositor offers it, else KWin or Mutter by their bus names; X11 (its applications only)
// inside an unknown Wayland compositor.
SessionBackend chooseSessionBackend(const SessionFacts& facts);

// One line for the log: the session and the sources chosen.
std::string describe(const SessionBackend& backend);

}  // namespace kelto::platform
