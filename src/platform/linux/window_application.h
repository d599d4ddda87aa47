#pragma once

#include <optional>
#include <string>

#include "platform/linux/desktop_applications.h"

namespace kelto::platform {

// What a window says about the application that owns it.
struct WindowFacts {
    std::optional<std::string> gtkApplicationID;
    // The two parts of WM_CLASS.
    std::optional<std::string> classInstance;
    std::optional<std::string> className;
    // The file name of the owning process's program.
    std::optional<std::string> executable;

    bool operator==(const WindowFacts&) const = default;
};

// The app id and display name of a window's application.
struct WindowApplication {
    std::optional<std::string> appID;
    std::optional<std::string> name;

    bool operator==(const WindowApplication&) const = default;
};

// The application a window names as its own: its GTK application id, else the desktop file that
// names its class or starts its program. None for a window that names none, such as the dialog
// of a program whose desktop file only the GTK id of its main window names. The name is the
// desktop file's, else the window class.
std::optional<WindowApplication> ownApplication(const WindowFacts& window,
                                                const DesktopApplications& applications);

// An id that stays the same across runs, as the desktop names the application: the window's own
// application, else `owner` (the application of the window or the process it belongs to) when
// that has an id, else the window class.
WindowApplication identifyApplication(const WindowFacts& window,
                                      const DesktopApplications& applications,
                                      const std::optional<WindowApplication>& owner = std::nullopt);

}  // namespace kelto::platform
