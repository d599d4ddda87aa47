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

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "support/desktop_fixture.h"

namespace kelto {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Desktop {
    testing::DesktopFixture fixture{testing::DesktopFixture::Options{}};
    Display* display = nullptr;
    std::optional<testing::DesktopFixture::Geometry> icon;
    unsigned long other = 0;
    std::string problem;

    Desktop() {
        if (!fixture.ready()) {
            problem = fixture.problem();
            return;
        }
        const auto home = fixture.folder() / "home";
        std::filesystem::create_directories(home / "config/Kelto");
        std::filesystem::create_directories(home / "run");
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
        std::ofstream(home / "config/Kelto/Kelto.conf") << "[General]\nonboarding.completed=true\n";
        fixture.launch({KELTO_PROGRAM}, {"HOME=" + home.string(),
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

Desktop& desktop() {
    static Desktop instance;
    return instance;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Iteration time: from the press to the mapped popover. Counters: the same to the drawn
// content, and the slowest of each.
void BM_TrayClickToPopover(benchmark::State& state) {
    auto& d = desktop();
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
BENCHMARK(BM_TrayClickToPopover)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace kelto
