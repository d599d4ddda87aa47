// What a sample asks of the desktops' backends on the GUI thread: the front window's
// application (on Wayland from the state their watchers keep, matched to a desktop file; on X11
// from the switches the workspace follows) and the idle time. Neither waits on the compositor
// or the bus; each pass should stay well under 200 µs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/linux/front_window.h"
#include "platform/linux/front_window_workspace.h"
#include "platform/linux/last_input_clock.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_workspace.h"
#include "platform/x11_test_desktop.h"
#include "platform/xvfb_server.h"

namespace {

using namespace kelto::platform;

// A folder of `count` desktop files, as many as a well-stocked desktop has.
std::filesystem::path applications(int count) {
    auto folder = std::filesystem::temp_directory_path() / "kelto-platform-bench";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        std::ofstream(folder / ("org.example.App" + std::to_string(i) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=App " << i << "\nExec=app" << i
            << " %U\nStartupWMClass=App" << i << "\n";
    }
    return folder;
}

// The wlroots and KDE case: an app id or window class; the GNOME case: a desktop-file id and
// a process (this one) whose program is read.
void qtApplication() {
    static int argc = 1;
    static char name[] = "platform_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

void BM_FrontmostApplication(benchmark::State& state) {
    qtApplication();
    auto front = std::make_shared<FrontWindowState>();
    FrontWindowWorkspace workspace(
        front, std::make_shared<const DesktopApplications>(std::vector{applications(500)}));
    FrontWindow window;
    window.window = 1;
    window.title = std::string(200, 'x');
    if (state.range(0) == 0) {
        window.facts.className = "App250";
    } else {
        window.pid = static_cast<std::int32_t>(getpid());
        window.facts.gtkApplicationID = "org.example.App250";
    }
    front->set(window);
    for (auto _ : state) benchmark::DoNotOptimize(workspace.frontmostApplication());
}
BENCHMARK(BM_FrontmostApplication)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A window named by this machine's name, as its programs name theirs: the name is compared at
// each read of its process.
unsigned long localWindow(kelto::testing::X11TestDesktop& desktop, const char* title,
                          std::pair<std::string, std::string> wmClass) {
    utsname names{};
    uname(&names);
    kelto::testing::X11TestDesktop::WindowSetup setup{title, std::move(wmClass)};
    setup.clientMachine = names.nodename;
    return desktop.create(setup);
}

// X11 on a private Xvfb: `switch:0` asks again and again with the same window in front (a
// sample at rest); `switch:1` makes another window active before each ask, as a window manager
// does (the ask after a switch).
void BM_X11FrontmostApplication(benchmark::State& state) {
    qtApplication();
    kelto::testing::XvfbServer server;
    if (server.display().empty()) return state.SkipWithError(server.problem().c_str());
    kelto::testing::X11TestDesktop desktop(server.display());
    auto display = X11Display::open(server.display());
    auto events = X11Display::open(server.display());
    X11Workspace workspace(display, events,
                           std::make_shared<const DesktopApplications>(std::vector{applications(500)}));
    const unsigned long windows[] = {localWindow(desktop, "Notes", {"app250", "App250"}),
                                     localWindow(desktop, "Calc", {"app7", "App7"})};
    desktop.activate(windows[0]);
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) desktop.activate(windows[++i % 2]);
        benchmark::DoNotOptimize(workspace.frontmostApplication());
    }
}
BENCHMARK(BM_X11FrontmostApplication)->ArgName("switch")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What each sample asks of X11 for the front window's title and page: the active window and
// its process, in one round trip while the same window stays in front.
void BM_X11ActiveWindowWithProcess(benchmark::State& state) {
    kelto::testing::XvfbServer server;
    if (server.display().empty()) return state.SkipWithError(server.problem().c_str());
    kelto::testing::X11TestDesktop desktop(server.display());
    auto display = X11Display::open(server.display());
    desktop.activate(localWindow(desktop, "Notes", {"app250", "App250"}));
    if (!display->activeWindowWithProcess()) return state.SkipWithError("no active window");
    for (auto _ : state) benchmark::DoNotOptimize(display->activeWindowWithProcess());
}
BENCHMARK(BM_X11ActiveWindowWithProcess)->Unit(benchmark::kMicrosecond);

void BM_IdleTime(benchmark::State& state) {
    LastInputClock clock;
    clock.setLastInput(LastInputClock::Clock::now());
    for (auto _ : state) benchmark::DoNotOptimize(clock.secondsSinceLastInput());
}
BENCHMARK(BM_IdleTime)->Unit(benchmark::kMicrosecond);

}  // namespace
