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

namespace kelto::testing {

// A headless Mutter for one test, with a session bus and the accessibility bus, and no X
// display. Programs are ended by their own ids, Mutter and the buses last. When something is
// missing or does not come up, `problem()` says what and the rest is not started.
class MutterDesktop {
public:
    MutterDesktop() {
        for (const char* program : {"mutter", "dbus-send"}) {
            if (!findProgram(program)) {
                problem_ = std::string(program) + " is not installed";
                return;
            }
        }
        if (bus_.address().empty()) {
            problem_ = bus_.problem();
            return;
        }
        char folder[] = "/tmp/kelto-mutter-XXXXXX";
        if (!mkdtemp(folder)) {
            problem_ = "no temporary folder";
            return;
        }
        folder_ = folder;
        chmod(folder_.c_str(), 0700);
        log_ = folder_ / "programs.log";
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
    ~MutterDesktop() {
        programs_.clear();
        compositor_.reset();
        accessibility_.reset();
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    MutterDesktop(const MutterDesktop&) = delete;
    MutterDesktop& operator=(const MutterDesktop&) = delete;

    bool ready() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& log() const { return log_; }
    const std::string& busAddress() const { return bus_.address(); }

    // What puts a program on this desktop: the compositor's socket by its path, the session
    // bus (which leads to the accessibility bus), a Wayland session, and no X display.
    ScopedEnvironment::Values variables() const {
        return {{"WAYLAND_DISPLAY", wayland_},
                {"XDG_SESSION_TYPE", "wayland"},
                {"GDK_BACKEND", "wayland"},
                {"DISPLAY", std::nullopt},
                {"AT_SPI_BUS_ADDRESS", std::nullopt},
                {"DBUS_SESSION_BUS_ADDRESS", bus_.address()}};
    }

    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> changes;
        for (const auto& [name, value] : variables()) {
            changes.push_back(value ? name + "=" + *value : name);
        }
        changes.insert(changes.end(), extra.begin(), extra.end());
        return environmentWith(changes);
    }

    // Starts a program on this desktop, ended with it, before the compositor.
    ChildProgram& launch(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extra = {},
                         const std::filesystem::path& output = {}) {
        return *programs_.emplace_back(std::make_unique<ChildProgram>(
            argv, environment(extra), (output.empty() ? log_ : output).string()));
    }

    bool busHasOwner(const std::string& name) const {
        auto output = outputOf({"dbus-send", "--session", "--print-reply",
                                "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus.NameHasOwner", "string:" + name},
                               baseEnvironment());
        return output && output->find("boolean true") != std::string::npos;
    }

private:
    std::vector<std::string> baseEnvironment(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> changes = {"XDG_RUNTIME_DIR=" + folder_.string(),
                                            "HOME=" + folder_.string(),
                                            "DBUS_SESSION_BUS_ADDRESS=" + bus_.address(),
                                            "WAYLAND_DISPLAY", "DISPLAY", "AT_SPI_BUS_ADDRESS"};
        changes.insert(changes.end(), extra.begin(), extra.end());
        return environmentWith(changes);
    }

    DBusDaemon bus_;
    std::filesystem::path folder_;
    std::filesystem::path log_;
    std::string wayland_;
    std::unique_ptr<ChildProgram> accessibility_;
    std::unique_ptr<ChildProgram> compositor_;
    std::vector<std::unique_ptr<ChildProgram>> programs_;
    std::string problem_;
};

}  // namespace kelto::testing
