// What a sample asks of the Wayland desktops' backends on the GUI thread: the front window's
// application (from the state their watchers keep, matched to a desktop file) and the idle
// time. Neither waits on the compositor or the bus; each pass should stay well under 200 µs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/linux/front_window.h"
#include "platform/linux/front_window_workspace.h"
#include "platform/linux/last_input_clock.h"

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
void BM_FrontmostApplication(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "platform_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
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

void BM_IdleTime(benchmark::State& state) {
    LastInputClock clock;
    clock.setLastInput(LastInputClock::Clock::now());
    for (auto _ : state) benchmark::DoNotOptimize(clock.secondsSinceLastInput());
}
BENCHMARK(BM_IdleTime)->Unit(benchmark::kMicrosecond);

}  // namespace
