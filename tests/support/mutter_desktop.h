#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbus_daemon.h"
#include "support/child_program.h"
#include "support/scoped_environment.h"
#include "support/test_desktop.h"

namespace kelto::testing {

// What puts a program on a desktop of Mutter's: the compositor's socket by its path, the session
// bus (which leads to the accessibility bus), a Wayland session, and no X display.
inline ScopedEnvironment::Values mutterVariables(const std::string& wayland,
                                                 const std::string& sessionBus) {
    return {{"WAYLAND_DISPLAY", wayland},         {"XDG_SESSION_TYPE", "wayland"},
            {"GDK_BACKEND", "wayland"},           {"DISPLAY", std::nullopt},
            {"AT_SPI_BUS_ADDRESS", std::nullopt}, {"DBUS_SESSION_BUS_ADDRESS", sessionBus}};
}

// A headless Mutter for one test, with a session bus and the accessibility bus, and no X
// display. Programs are ended by their own ids, Mutter and the buses last. When something is
// missing or does not come up, `problem()` says what and the rest is not started.
class MutterDesktop : public TestDesktop {
public:
    MutterDesktop() {
        if (!prepare({"mutter", "dbus-send"}, "mutter")) return;
        wayland_ = (folder_ / "wayland-kelto").string();
        // The launcher keeps its switch in the desktop settings: a private, forgetful store.
        accessibility_ = std::make_unique<ChildProgram>(
            std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher"},
            baseEnvironment({"GSETTINGS_BACKEND=memory"}), log_.string());
        if (!waitUntil([&] { return busHasOwner("org.a11y.Bus"); })) {
            problem_ = "the accessibility bus did not start (package at-spi2-core)";
            return;
        }
        compositor_ = std::make_unique<ChildProgram>(
            std::vector<std::string>{"mutter", "--headless", "--wayland", "--no-x11",
                                     "--virtual-monitor", "1280x800", "--wayland-display",
                                     "wayland-kelto"},
            baseEnvironment({"GSETTINGS_BACKEND=memory"}), log_.string());
        if (!waitUntil([&] {
                return std::filesystem::exists(wayland_) &&
                       busHasOwner("org.gnome.Mutter.IdleMonitor");
            })) {
            problem_ = "mutter did not start";
            return;
        }
    }
    ~MutterDesktop() override {
        programs_.clear();
        compositor_.reset();
        accessibility_.reset();
    }

    ScopedEnvironment::Values variables() const override {
        return mutterVariables(wayland_, busAddress());
    }

private:
    std::vector<std::string> baseEnvironment(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> changes = {"XDG_RUNTIME_DIR=" + folder_.string(),
                                            "HOME=" + folder_.string(),
                                            "DBUS_SESSION_BUS_ADDRESS=" + busAddress(),
                                            "WAYLAND_DISPLAY",
                                            "DISPLAY",
                                            "AT_SPI_BUS_ADDRESS"};
        changes.insert(changes.end(), extra.begin(), extra.end());
        return environmentWith(changes);
    }

    std::string wayland_;
    std::unique_ptr<ChildProgram> accessibility_;
    std::unique_ptr<ChildProgram> compositor_;
};

}  // namespace kelto::testing
