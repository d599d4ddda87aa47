#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelto::platform {

// The desktop-file id a process's environment names: GIO_LAUNCHED_DESKTOP_FILE, which GLib
// sets for a program started from a desktop file (".../org.gnome.Calculator.desktop" gives
// "org.gnome.Calculator"), when GIO_LAUNCHED_DESKTOP_FILE_PID says it is this process `pid`
// and not a program started from it, which inherits both. `environment` is
// /proc/<pid>/environ: NUL-separated entries.
std::optional<std::string> launchedDesktopID(std::string_view environment, std::int32_t pid);

// The application id in the name of the scope a process runs in, from /proc/<pid>/cgroup:
// GNOME starts applications in "app-gnome-<id>-<n>.scope", Flatpak in
// "app-flatpak-<id>-<n>.scope" (with systemd's "\x2d" escapes for "-" in <id>).
std::optional<std::string> scopeApplicationID(std::string_view cgroup);

// Both of the above, read from a running process; none when neither tells.
std::optional<std::string> processDesktopID(std::int32_t pid);

}  // namespace kelto::platform
