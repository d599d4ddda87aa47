#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbus_daemon.h"
#include "support/child_program.h"
#include "support/test_desktop.h"

namespace kelto::testing {

// The desktop's settings switching the accessibility bus whose launcher is on the session bus
// at `sessionBus` on or off, as the user would; whether the launcher took it.
inline bool switchAccessibility(const std::string& sessionBus, bool on) {
    return outputOf(
               {"dbus-send", "--bus=" + sessionBus, "--print-reply", "--dest=org.a11y.Bus",
                "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                "string:IsEnabled", std::string("variant:boolean:") + (on ? "true" : "false")},
               environmentWith({}))
        .has_value();
}

inline constexpr const char* kAccessibilityLauncher = "/usr/libexec/at-spi-bus-launcher";
inline constexpr const char* kNoAccessibilityBus =
    "the accessibility bus did not start (package at-spi2-core)";

// What the accessibility bus's launcher runs with besides its desktop: it keeps its switch in the
// desktop settings, here a private, forgetful store in `home`, so that no test changes the next
// one's start or the user's own settings.
inline std::vector<std::string> launcherSettings(const std::filesystem::path& home) {
    return {"GSETTINGS_BACKEND=memory", "HOME=" + home.string(),
            "XDG_CONFIG_HOME=" + (home / "config").string()};
}

// The accessibility bus and the session bus it hangs on, kept for the whole test process: the
// accessibility library stays connected to the first accessibility bus it reaches, so every
// desktop on which this process reads the bus must show it this one. Its launcher runs without
// a display, since the desktops' X servers come and go under it; programs find the bus through
// the session bus. Started at first use, ended with the process.
class ProcessAccessibilityBus {
public:
    // The process's one; `problem()` says why when it did not come up.
    static ProcessAccessibilityBus& get() {
        static ProcessAccessibilityBus bus;
        return bus;
    }

    const std::string& problem() const { return problem_; }
    std::shared_ptr<const DBusDaemon> sessionBus() const { return session_; }
    pid_t launcherPid() const { return launcher_ ? launcher_->pid() : -1; }

    // Switched off, as a new launcher starts, so that no desktop starts with what the one
    // before it switched on; false when the launcher did not take it.
    bool switchOff() const { return switchAccessibility(session_->address(), false); }

    ProcessAccessibilityBus(const ProcessAccessibilityBus&) = delete;
    ProcessAccessibilityBus& operator=(const ProcessAccessibilityBus&) = delete;

private:
    ProcessAccessibilityBus() : session_(std::make_shared<DBusDaemon>()) {
        if (session_->address().empty()) {
            problem_ = session_->problem();
            return;
        }
        std::string pattern = "/tmp/kelto-accessibility-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            problem_ = "no temporary folder";
            return;
        }
        folder_ = pattern;
        auto environment = launcherSettings(folder_);
        environment.insert(environment.end(), {"DBUS_SESSION_BUS_ADDRESS=" + session_->address(),
                                               "DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"});
        launcher_ = std::make_unique<ChildProgram>(std::vector<std::string>{kAccessibilityLauncher},
                                                   environmentWith(environment),
                                                   (folder_ / "launcher.log").string());
        if (!waitUntil([&] {
                return nameHasOwner("--bus=" + session_->address(), "org.a11y.Bus",
                                    environmentWith({}));
            })) {
            problem_ = kNoAccessibilityBus;
        }
    }
    // The launcher before the session bus it is on.
    ~ProcessAccessibilityBus() {
        launcher_.reset();
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    std::shared_ptr<DBusDaemon> session_;
    std::filesystem::path folder_;
    std::unique_ptr<ChildProgram> launcher_;
    std::string problem_;
};

}  // namespace kelto::testing
