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

// An id that stays the same across runs, as the desktop names the application: the GTK
// application id, else the desktop file that names the window class or starts the program, else
// the window class. The name is the desktop file's, else the window class.
WindowApplication identifyApplication(const WindowFacts& window,
                                      const DesktopApplications& applications);

}  // namespace kelto::platform
