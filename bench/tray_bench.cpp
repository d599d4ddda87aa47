// From a click on the tray icon to the popover on the screen, with the real program on a
// private desktop (Xvfb, openbox, trayer) and another program's window in front: the button is
// pressed through XTest and the time runs until the X server maps the popover and until its
// content is drawn. Skips without such a desktop.
//
// Events are read while the button is down: a tool that sends the whole click first and looks
// afterwards (xdotool, about 100 ms a call here) measures itself, not the program.

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include <optional>
#include <set>
#include <thread>

#include "support/desktop_fixture.h"

namespace kelto {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A drawing of about 4 MB: many small shapes, as some themes' artwork is.
void writeHeavyIcon(const std::filesystem::path& file) {
    std::ofstream out(file);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\">\n";
    for (int i = 0; out && i < 60000; ++i) {
        out << "<path d=\"M" << i % 256 << ' ' << (i / 256) % 256 << "l3 1l-1 3z\" fill=\"#"
            << std::hex << (0x100000 + i * 37 % 0xefffff) << std::dec << "\"/>\n";
    }
    out << "</svg>\n";
}

// The program measured: the one built beside this benchmark, or KELTO_BENCH_PROGRAM (another
// commit's build, measured side by side).
std::string programPath() {
    const char* other = std::getenv("KELTO_BENCH_PROGRAM");
    return other && *other ? other : KELTO_PROGRAM;
}

enum class Setting { plain, heavyIcon, accessibilityOn };

struct Desktop {
    testing::DesktopFixture fixture;
    testing::ChildProgram* program = nullptr;
    Display* display = nullptr;
    std::optional<testing::DesktopFixture::Geometry> icon;
    unsigned long other = 0;
    std::string problem;

    // With `heavyIcon`, the other program's desktop entry names a drawing of about 4 MB; with
    // `accessibilityOn`, the desktop's accessibility bus runs and is switched on.
    explicit Desktop(Setting setting)
        : fixture({.accessibilityBus = setting == Setting::accessibilityOn}) {
        if (!fixture.ready()) {
            problem = fixture.problem();
            return;
        }
        const auto home = fixture.folder() / "home";
        std::filesystem::create_directories(home / "config/Kelto");
        std::filesystem::create_directories(home / "run");
        if (setting == Setting::accessibilityOn && !fixture.switchAccessibilityOn()) {
            problem = "the accessibility bus could not be switched on";
            return;
        }
        if (setting == Setting::heavyIcon) {
            const auto icons = home / "data/icons/hicolor/scalable/apps";
            std::filesystem::create_directories(home / "data/applications");
            std::filesystem::create_directories(icons);
            writeHeavyIcon(icons / "notes-heavy.svg");
            std::ofstream(home / "data/applications/notes.desktop")
                << "[Desktop Entry]\nType=Application\nName=Notes\nExec=xmessage\n"
                << "StartupWMClass=Xmessage\nIcon=notes-heavy\n";
        }
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
        std::ofstream(home / "config/Kelto/Kelto.conf") << "[General]\nonboarding.completed=true\n";
        program = &fixture.launch({programPath()}, {"HOME=" + home.string(),
                                         "XDG_DATA_HOME=" + (home / "data").string(),
                                         "XDG_CONFIG_HOME=" + (home / "config").string(),
                                         "XDG_RUNTIME_DIR=" + (home / "run").string()});
        fixture.launch({"xmessage", "-name", "notes", "-geometry", "400x200+100+300", "Notes"});
        testing::waitUntil([&] { return (icon = trayIcon()).has_value(); });
        testing::waitUntil([&] {
            auto found = fixture.search({"--onlyvisible", "--classname", "notes"});
            if (!found.empty()) other = found.front();
            return other != 0;
        });
        if (!icon || !other) {
            problem = "the program's icon did not dock or the other window did not show";
            return;
        }
        display = XOpenDisplay(fixture.display().c_str());
        if (!display) problem = "no connection to the desktop's X server";
    }
    ~Desktop() {
        if (display) XCloseDisplay(display);
    }

    std::optional<testing::DesktopFixture::Geometry> trayIcon() const {
        for (auto id : fixture.search({"--onlyvisible", "--classname", "kelto"})) {
            auto g = fixture.geometry(id);
            if (g && g->width <= 32 && g->height <= 32 && g->y < 24) return g;
        }
        return std::nullopt;
    }

    void button(bool down) {
        XTestFakeButtonEvent(display, 1, down, CurrentTime);
        XFlush(display);
    }

    // The popup (override-redirect, wider than the icon) mapped next, or the window unmapped
    // next; none within the limit.
    std::optional<Window> next(int type, std::chrono::milliseconds limit) {
        for (const auto end = Clock::now() + limit; Clock::now() < end;) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == UnmapNotify && type == UnmapNotify) return event.xunmap.window;
                if (event.type != MapNotify || type != MapNotify || !event.xmap.override_redirect)
                    continue;
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xmap.window, &attributes) &&
                    attributes.width > 100) {
                    return event.xmap.window;
                }
            }
            std::this_thread::sleep_for(200us);
        }
        return std::nullopt;
    }

    // Drawn: the top of the window shows more than two colours.
    bool waitForContent(Window window, std::chrono::milliseconds limit) {
        for (const auto end = Clock::now() + limit; Clock::now() < end;) {
            if (XImage* image = XGetImage(display, window, 0, 0, 200, 60, AllPlanes, ZPixmap)) {
                std::set<unsigned long> colours;
                for (int y = 0; y < 60 && colours.size() < 3; y += 2) {
                    for (int x = 0; x < 200 && colours.size() < 3; x += 2) {
                        colours.insert(XGetPixel(image, x, y));
                    }
                }
                XDestroyImage(image);
                if (colours.size() >= 3) return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
};

Desktop& desktop(Setting setting) {
    switch (setting) {
        case Setting::heavyIcon: {
            static Desktop heavy(setting);
            return heavy;
        }
        case Setting::accessibilityOn: {
            static Desktop accessible(setting);
            return accessible;
        }
        case Setting::plain:
            break;
    }
    static Desktop plain(setting);
    return plain;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Iteration time: from the press to the mapped popover. Counters: the same to the drawn
// content, and the slowest of each. Argument 1: the app in front has a heavy icon.
void BM_TrayClickToPopover(benchmark::State& state) {
    auto& d = desktop(state.range(0) != 0 ? Setting::heavyIcon : Setting::plain);
    if (!d.problem.empty()) return state.SkipWithError(d.problem.c_str());
    Display* x = d.display;
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    double drawnTotal = 0, slowestMapped = 0, slowestDrawn = 0;
    for (auto _ : state) {
        // Another window in front and the pointer coming to the icon, as a user's does.
        d.fixture.xdotool({"windowactivate", "--sync", std::to_string(d.other)});
        XTestFakeMotionEvent(x, -1, 600, 400, CurrentTime);
        XSync(x, False);
        std::this_thread::sleep_for(200ms);
        XTestFakeMotionEvent(x, -1, d.icon->x + d.icon->width / 2, d.icon->y + d.icon->height / 2,
                             CurrentTime);
        XSync(x, True);  // drops the events so far
        std::this_thread::sleep_for(100ms);

        const auto start = Clock::now();
        d.button(true);
        auto popover = d.next(MapNotify, 5s);
        const double mapped = millisecondsSince(start);
        const bool drawn = popover && d.waitForContent(*popover, 5s);
        const double drawnAfter = millisecondsSince(start);
        d.button(false);
        if (!popover) return state.SkipWithError("no popover within 5 s of the press");
        if (!drawn) return state.SkipWithError("the popover stayed empty for 5 s");
        state.SetIterationTime(mapped / 1000);
        drawnTotal += drawnAfter;
        slowestMapped = std::max(slowestMapped, mapped);
        slowestDrawn = std::max(slowestDrawn, drawnAfter);

        // A second click closes it; then past the guard that keeps a closing click from
        // opening it again.
        d.button(true);
        d.button(false);
        if (!d.next(UnmapNotify, 5s)) return state.SkipWithError("the popover stayed open");
        std::this_thread::sleep_for(500ms);
    }
    state.counters["drawn_ms"] = drawnTotal / static_cast<double>(state.iterations());
    state.counters["slowest_mapped_ms"] = slowestMapped;
    state.counters["slowest_drawn_ms"] = slowestDrawn;
}
BENCHMARK(BM_TrayClickToPopover)
    ->ArgName("heavy_icon")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// A click as a user's hand or `xdotool click` makes it: the button goes down and up at once,
// before the program has read the press. Iteration time: from the press to the mapped
// popover; the counter gives the slowest. Argument 1: the accessibility bus is on.
void BM_TrayClickReleasedAtOnce(benchmark::State& state) {
    auto& d = desktop(state.range(0) != 0 ? Setting::accessibilityOn : Setting::plain);
    if (!d.problem.empty()) return state.SkipWithError(d.problem.c_str());
    Display* x = d.display;
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    double slowestMapped = 0;
    for (auto _ : state) {
        d.fixture.xdotool({"windowactivate", "--sync", std::to_string(d.other)});
        XTestFakeMotionEvent(x, -1, 600, 400, CurrentTime);
        XSync(x, False);
        std::this_thread::sleep_for(200ms);
        XTestFakeMotionEvent(x, -1, d.icon->x + d.icon->width / 2, d.icon->y + d.icon->height / 2,
                             CurrentTime);
        XSync(x, True);
        std::this_thread::sleep_for(100ms);

        const auto start = Clock::now();
        d.button(true);
        d.button(false);
        auto popover = d.next(MapNotify, 5s);
        const double mapped = millisecondsSince(start);
        if (!popover) return state.SkipWithError("no popover within 5 s of the click");
        state.SetIterationTime(mapped / 1000);
        slowestMapped = std::max(slowestMapped, mapped);

        d.button(true);
        d.button(false);
        if (!d.next(UnmapNotify, 5s)) return state.SkipWithError("the popover stayed open");
        std::this_thread::sleep_for(500ms);
    }
    state.counters["slowest_mapped_ms"] = slowestMapped;
}
BENCHMARK(BM_TrayClickReleasedAtOnce)
    ->ArgName("accessibility_bus")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Quitting at rest: the real program on a desktop of its own, docked, another window in front
// and five quiet seconds; then SIGTERM (the path of "Quit Kelto") and the time until the process
// has ended. Argument 1: the accessibility bus is on. Each iteration starts a desktop.
void BM_Quit(benchmark::State& state) {
    const Setting setting = state.range(0) != 0 ? Setting::accessibilityOn : Setting::plain;
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Desktop d(setting);
        if (!d.problem.empty()) return state.SkipWithError(d.problem.c_str());
        d.fixture.xdotool({"windowactivate", "--sync", std::to_string(d.other)});
        std::this_thread::sleep_for(5s);
        state.ResumeTiming();
        const auto start = Clock::now();
        d.program->signal(SIGTERM);
        while (d.program->isRunning() && Clock::now() - start < 30s) {
            std::this_thread::sleep_for(1ms);
        }
        const double took = millisecondsSince(start);
        if (d.program->isRunning()) return state.SkipWithError("still running 30 s after SIGTERM");
        state.SetIterationTime(took / 1000);
        slowest = std::max(slowest, took);
    }
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_Quit)
    ->ArgName("accessibility_bus")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Clock ticks of CPU time the process has used, and the times its threads have been woken:
// the main thread's and all of them.
struct Usage {
    long long ticks = 0;
    // Nanoseconds on a core, as the scheduler counts them (finer than the ticks).
    long long onCore = 0;
    long long mainWakes = 0;
    long long allWakes = 0;
};

long long switches(const std::filesystem::path& status) {
    std::ifstream in(status);
    long long total = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("voluntary_ctxt_switches:") ||
            line.starts_with("nonvoluntary_ctxt_switches:")) {
            total += std::atoll(line.c_str() + line.find(':') + 1);
        }
    }
    return total;
}

std::optional<Usage> usageOf(pid_t pid) {
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc / "stat");
    std::string text;
    if (!std::getline(stat, text)) return std::nullopt;
    // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> values(std::istream_iterator<std::string>{fields}, {});
    if (values.size() < 13) return std::nullopt;
    Usage usage;
    usage.ticks = std::atoll(values[11].c_str()) + std::atoll(values[12].c_str());
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(proc / "task", ec)) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long ns = 0;
        if (schedstat >> ns) usage.onCore += ns;
        const long long wakes = switches(task.path() / "status");
        usage.allWakes += wakes;
        if (task.path().filename() == std::to_string(pid)) usage.mainWakes = wakes;
    }
    return usage;
}

// The program at rest, with another program's window in front and the accessibility bus on,
// over the argument's seconds after a settling minute: the iteration time is the CPU time it
// used (user and system, as top counts it); counters give it as a share of one core, the
// scheduler's finer count of the same, and the wakes a second.
void BM_AtRest(benchmark::State& state) {
    auto& d = desktop(Setting::accessibilityOn);
    if (!d.problem.empty()) return state.SkipWithError(d.problem.c_str());
    d.fixture.xdotool({"windowactivate", "--sync", std::to_string(d.other)});
    std::this_thread::sleep_for(60s);
    const auto seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        const auto before = usageOf(d.program->pid());
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const auto after = usageOf(d.program->pid());
        if (!before || !after) return state.SkipWithError("the program ended");
        const double cpu = double(after->ticks - before->ticks) / double(sysconf(_SC_CLK_TCK));
        state.SetIterationTime(cpu);
        state.counters["core_percent"] = 100 * cpu / seconds;
        state.counters["on_core_percent"] =
            100 * double(after->onCore - before->onCore) / 1e9 / seconds;
        state.counters["main_wakes_per_s"] = double(after->mainWakes - before->mainWakes) / seconds;
        state.counters["all_wakes_per_s"] = double(after->allWakes - before->allWakes) / seconds;
    }
}
BENCHMARK(BM_AtRest)
    ->ArgName("seconds")
    ->Arg(120)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace kelto
