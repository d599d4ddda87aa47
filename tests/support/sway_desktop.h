#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbus_daemon.h"
#include "support/child_program.h"
#include "support/scoped_environment.h"
#include "support/test_desktop.h"

namespace kelto::testing {

// A headless Sway for one test, with a session bus. Sway refuses to run as root, so as root it
// runs as an unprivileged user of its own ("kelto-desktop", made when missing) in a runtime
// folder of that user; root's programs reach its socket by its absolute path. Programs are
// ended by their own ids, Sway last. When something is missing or does not come up,
// `problem()` says what and the rest is not started.
class SwayDesktop : public TestDesktop {
public:
    static constexpr const char* kUser = "kelto-desktop";

    SwayDesktop() {
        if (!prepare({"sway", "swaymsg", "foot", "setpriv"}, "sway")) return;
        runtime_ = folder_ / "runtime";
        std::filesystem::create_directory(runtime_);
        std::ofstream(folder_ / "config") << "xwayland disable\n"
                                          << "default_border none\n";
        std::vector<std::string> argv = {"sway", "-c", (folder_ / "config").string()};
        if (geteuid() == 0) {
            auto user = desktopUser();
            if (!user) {
                problem_ = std::string("could not make the user ") + kUser;
                return;
            }
            chmod(folder_.c_str(), 0755);
            chown(runtime_.c_str(), user->first, user->second);
            chmod(runtime_.c_str(), 0700);
            argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(user->first),
                                       "--regid=" + std::to_string(user->second),
                                       "--clear-groups", "--"});
        }
        compositor_ = std::make_unique<ChildProgram>(
            argv,
            environmentWith({"XDG_RUNTIME_DIR=" + runtime_.string(), "HOME=" + folder_.string(),
                             "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                             "WLR_RENDERER=pixman", "WAYLAND_DISPLAY", "DISPLAY",
                             "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS"}),
            log_.string());
        if (!waitUntil([&] { return findSockets(); })) {
            problem_ = "sway did not start";
            return;
        }
    }
    ~SwayDesktop() override {
        programs_.clear();
        compositor_.reset();
    }

    const std::string& waylandDisplay() const { return wayland_; }
    // Ends the compositor under its clients, as a crash would.
    void endCompositor() { compositor_.reset(); }

    // What puts a program on this desktop: the compositor's socket by its path, the session
    // bus, a Wayland session, and no X display.
    ScopedEnvironment::Values variables() const override {
        return {{"WAYLAND_DISPLAY", wayland_},
                {"XDG_SESSION_TYPE", "wayland"},
                {"DISPLAY", std::nullopt},
                {"AT_SPI_BUS_ADDRESS", std::nullopt},
                {"SWAYSOCK", ipc_},
                {"DBUS_SESSION_BUS_ADDRESS", busAddress()}};
    }

    // A command to the compositor ("[app_id=foot] focus"); its reply, none when it failed.
    std::optional<std::string> command(const std::string& text) const {
        return outputOf({"swaymsg", text}, environment());
    }
    // The compositor's window tree as JSON.
    std::optional<std::string> tree() const {
        return outputOf({"swaymsg", "-t", "get_tree"}, environment());
    }

private:
    // The user's ids, the user made first when missing.
    static std::optional<std::pair<uid_t, gid_t>> desktopUser() {
        if (!getpwnam(kUser)) {
            outputOf({"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                      kUser},
                     environmentWith({}));
        }
        const passwd* entry = getpwnam(kUser);
        if (!entry) return std::nullopt;
        return std::pair{entry->pw_uid, entry->pw_gid};
    }

    bool findSockets() {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_, ec)) {
            const auto name = entry.path().filename().string();
            if (name.starts_with("wayland-") && !name.ends_with(".lock")) {
                wayland_ = entry.path().string();
            }
            if (name.starts_with("sway-ipc.")) ipc_ = entry.path().string();
        }
        return !wayland_.empty() && !ipc_.empty();
    }

    std::filesystem::path runtime_;
    std::string wayland_;
    std::string ipc_;
    std::unique_ptr<ChildProgram> compositor_;
};

}  // namespace kelto::testing
