#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/dbus_daemon.h"
#include "support/child_program.h"
#include "support/scoped_environment.h"
#include "support/test_desktop.h"

namespace kelto::testing {

// A headless KWin for one test, with a session bus, and no X display. The installed
// kwin_wayland carries a file capability that a container may not grant, which makes it fail to
// start; a copy has none and runs, as long as it keeps the name (KWin's own Qt platform refuses
// any other), so the desktop runs a copy in its folder. KWin, unlike Sway, also runs as root,
// so it runs as the test's own user, like the programs on it: the session bus takes only its own
// user, and KWin reads the script files they write for their user only. Programs are ended by
// their own ids, KWin last. When something is missing or does not come up, `problem()` says
// what and the rest is not started.
class KWinDesktop : public TestDesktop {
public:
    KWinDesktop() {
        if (!prepare({"kwin_wayland", "zenity", "dbus-send"}, "kwin")) return;
        const auto copy = folder_ / "bin/kwin_wayland";
        std::error_code error;
        std::filesystem::create_directory(folder_ / "bin", error);
        // A plain copy of the contents: the capability stays behind.
        if (!std::filesystem::copy_file(*findProgram("kwin_wayland"), copy, error)) {
            problem_ = "could not copy kwin_wayland: " + error.message();
            return;
        }
        const auto runtime = folder_ / "runtime";
        std::filesystem::create_directory(runtime);
        chmod(runtime.c_str(), 0700);
        wayland_ = (runtime / "wayland-kelto").string();
        // QPainter compositing: no software OpenGL to pay for on a busy machine.
        compositor_ = std::make_unique<ChildProgram>(
            std::vector<std::string>{copy.string(), "--virtual", "--width", "1280", "--height",
                                     "800", "--socket", "wayland-kelto", "--no-lockscreen",
                                     "--no-global-shortcuts"},
            environmentWith({"XDG_RUNTIME_DIR=" + runtime.string(), "HOME=" + folder_.string(),
                             "DBUS_SESSION_BUS_ADDRESS=" + busAddress(), "KWIN_COMPOSE=Q",
                             "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "XDG_DATA_DIRS", "WAYLAND_DISPLAY", "DISPLAY",
                             "QT_QPA_PLATFORM"}),
            log_.string());
        // Up once its socket is there and its scripting service answers.
        const auto up = [&] {
            return std::filesystem::exists(wayland_) && kwin({"isScriptLoaded", "string:none"});
        };
        waitUntil([&] { return !compositor_->isRunning() || up(); });
        if (!up()) {
            problem_ = compositor_->isRunning() ? "kwin_wayland did not start"
                                                : "kwin_wayland ended at start: " + lastWords();
            return;
        }
    }
    ~KWinDesktop() override {
        programs_.clear();
        compositor_.reset();
    }

    // What puts a program on this desktop: the compositor's socket by its path, the session
    // bus, a Plasma Wayland session, and no X display.
    ScopedEnvironment::Values variables() const override {
        return {{"WAYLAND_DISPLAY", wayland_},
                {"XDG_SESSION_TYPE", "wayland"},
                {"XDG_CURRENT_DESKTOP", "KDE"},
                {"GDK_BACKEND", "wayland"},
                {"DISPLAY", std::nullopt},
                {"AT_SPI_BUS_ADDRESS", std::nullopt},
                {"DBUS_SESSION_BUS_ADDRESS", busAddress()}};
    }

    // Makes the window with this caption the active one, as a click on it would; false when
    // KWin did not take the script (whether a window had the caption is not told).
    bool activate(const std::string& caption) {
        return runScript("const caption = " + nlohmann::json(caption).dump() + R"(;
const windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (const window of windows) {
    if (window.caption !== caption) continue;
    if (workspace.windowList) workspace.activeWindow = window;
    else workspace.activeClient = window;
}
)");
    }

private:
    // The last line in the desktop's log.
    std::string lastWords() const {
        std::ifstream in(log_);
        std::string last;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) last = line;
        }
        return last;
    }

    // Calls KWin's scripting service; its reply, none when the call failed.
    std::optional<std::string> kwin(const std::vector<std::string>& call) const {
        std::vector<std::string> argv = {"dbus-send", "--session", "--print-reply",
                                         "--dest=org.kde.KWin", "/Scripting",
                                         "org.kde.kwin.Scripting." + call.front()};
        argv.insert(argv.end(), call.begin() + 1, call.end());
        return outputOf(argv, environment());
    }

    // Runs a script of the test in KWin once, under a name of its own.
    bool runScript(const std::string& source) {
        const auto name = "kelto-test-" + std::to_string(++scripts_);
        const auto file = folder_ / (name + ".js");
        std::ofstream(file) << source;
        auto loaded = kwin({"loadScript", "string:" + file.string(), "string:" + name});
        if (!loaded || loaded->find("int32 -1") != std::string::npos) return false;
        return kwin({"start"}).has_value();
    }

    std::string wayland_;
    int scripts_ = 0;
    std::unique_ptr<ChildProgram> compositor_;
};

}  // namespace kelto::testing
