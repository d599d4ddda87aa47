#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbus_daemon.h"
#include "platform/xvfb_server.h"
#include "support/child_program.h"
#include "support/cpu_wait.h"
#include "support/process_accessibility_bus.h"
#include "support/scoped_environment.h"
#include "support/test_desktop.h"

namespace kelto::testing {

// A desktop for one test: an X server, a window manager (openbox), a tray host (trayer), a
// session bus and, when asked, the accessibility bus (of its own, or the test process's with its
// session bus), driven with xdotool. Every program is
// ended by its own id, the X server last. When something is missing or does not come up,
// `problem()` says what and the rest is not started.
class DesktopFixture : public TestDesktop {
public:
    struct Options {
        bool tray = true;
        bool accessibilityBus = false;
        // With the accessibility bus: the test process's one (and its session bus) in place of
        // one of the desktop's own, for a test that reads the bus in this process.
        bool processBus = false;
        std::string screen = "1280x800x24";
    };

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };

    explicit DesktopFixture(const Options& options)
        : TestDesktop(sessionBusFor(options)),
          server_(options.screen),
          processBus_(onProcessBus(options)) {
        if (server_.display().empty()) {
            problem_ = server_.problem();
            return;
        }
        if (!prepare({"openbox", "xdotool", "xprop"}, "desktop")) return;
        windowManager_ = std::make_unique<ChildProgram>(std::vector<std::string>{"openbox"},
                                                        environment(), log_.string());
        if (!waitUntil([&] { return hasWindowManager(); })) {
            problem_ = "openbox did not start";
            return;
        }
        if (processBus_) {
            const auto& bus = ProcessAccessibilityBus::get();
            if (!bus.problem().empty()) {
                problem_ = bus.problem();
                return;
            }
            if (!bus.switchOff()) {
                problem_ = "the accessibility bus of the test process does not answer";
                return;
            }
        } else if (options.accessibilityBus) {
            accessibility_ = std::make_unique<ChildProgram>(
                std::vector<std::string>{kAccessibilityLauncher},
                environment(launcherSettings(folder_)), log_.string());
            if (!waitUntil([&] { return busHasOwner("org.a11y.Bus"); })) {
                problem_ = kNoAccessibilityBus;
                return;
            }
        }
        if (options.tray) {
            tray_ = std::make_unique<ChildProgram>(
                std::vector<std::string>{"trayer", "--edge", "top", "--align", "right",
                                         "--widthtype", "request", "--height", "24"},
                environment(), log_.string());
            if (!waitUntil([&] { return !search({"--classname", "trayer"}).empty(); })) {
                problem_ = "trayer did not start";
                return;
            }
        }
    }
    // Programs first, the bus and the X server after them.
    ~DesktopFixture() override {
        programs_.clear();
        tray_.reset();
        accessibility_.reset();
        windowManager_.reset();
    }

    const std::string& display() const { return server_.display(); }
    pid_t serverPid() const { return server_.pid(); }
    // The accessibility bus's processes: its launcher, the bus and what that started.
    std::vector<pid_t> accessibilityBusProcesses() const {
        const pid_t launcher = accessibility_ ? accessibility_->pid()
                               : processBus_  ? ProcessAccessibilityBus::get().launcherPid()
                                              : -1;
        if (launcher <= 0) return {};
        auto processes = descendantsOf(launcher);
        processes.push_back(launcher);
        return processes;
    }

    // What puts a program on this desktop: its display and session bus, and neither the
    // accessibility bus nor a Wayland display of the session the tests run in. None: removed.
    ScopedEnvironment::Values variables() const override {
        ScopedEnvironment::Values values = {{"DISPLAY", server_.display()},
                                            {"AT_SPI_BUS_ADDRESS", std::nullopt},
                                            {"WAYLAND_DISPLAY", std::nullopt}};
        if (!busAddress().empty()) {
            values.emplace_back("DBUS_SESSION_BUS_ADDRESS", busAddress());
        }
        return values;
    }

    // The desktop's settings switching the accessibility bus on, as the user would.
    bool switchAccessibilityOn() const { return switchAccessibility(busAddress(), true); }

    // xdotool with these arguments; its output, none when it failed.
    std::optional<std::string> xdotool(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return outputOf(argv, environment());
    }

    // The windows `xdotool search` finds with these criteria.
    std::vector<unsigned long> search(std::vector<std::string> criteria) const {
        criteria.insert(criteria.begin(), "search");
        std::vector<unsigned long> windows;
        if (auto output = xdotool(criteria)) {
            std::istringstream lines(*output);
            unsigned long id = 0;
            while (lines >> id) windows.push_back(id);
        }
        return windows;
    }

    std::optional<Geometry> geometry(unsigned long window) const {
        auto output = xdotool({"getwindowgeometry", "--shell", std::to_string(window)});
        if (!output) return std::nullopt;
        Geometry g;
        std::istringstream lines(*output);
        std::string line;
        while (std::getline(lines, line)) {
            auto at = line.find('=');
            if (at == std::string::npos) continue;
            const auto key = line.substr(0, at);
            const int value = std::atoi(line.c_str() + at + 1);
            if (key == "X") g.x = value;
            if (key == "Y") g.y = value;
            if (key == "WIDTH") g.width = value;
            if (key == "HEIGHT") g.height = value;
        }
        return g;
    }

    // Without --sync, which waits for a move that never comes when the pointer is already
    // there.
    bool click(int x, int y, int button = 1) const {
        return xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.1", "click",
                        std::to_string(button)})
            .has_value();
    }

private:
    static bool onProcessBus(const Options& options) {
        return options.accessibilityBus && options.processBus;
    }
    // The test process's session bus for a desktop on its accessibility bus, else a new one.
    static std::shared_ptr<const DBusDaemon> sessionBusFor(const Options& options) {
        if (!onProcessBus(options)) return std::make_shared<DBusDaemon>();
        return ProcessAccessibilityBus::get().sessionBus();
    }

    bool hasWindowManager() const {
        auto output = outputOf({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, environment());
        return output && output->find("window id") != std::string::npos;
    }

    XvfbServer server_;
    bool processBus_;
    std::unique_ptr<ChildProgram> windowManager_;
    std::unique_ptr<ChildProgram> accessibility_;
    std::unique_ptr<ChildProgram> tray_;
};

}  // namespace kelto::testing
