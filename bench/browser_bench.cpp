// The first read of a newly started browser of the Chromium family on a real desktop: the
// question that makes it describe its pages, the wait for its page, and the read, as the
// engine's fetch makes them off the GUI thread. Needs Xvfb, openbox, the accessibility bus and
// Debian's Chromium; skips otherwise.

#include <benchmark/benchmark.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/linux/atspi_accessibility.h"
#include "platform/linux/linux_automation_scripts.h"
#include "support/chromium_command.h"
#include "support/desktop_fixture.h"
#include "support/scoped_environment.h"
#include "tracking/context_provider_registry.h"
#include "tracking/project_root_resolver.h"
#include "tracking/providers/apple_script_runner.h"
#include "tracking/providers/automation_access.h"
#include "tracking/providers/ax_element.h"

namespace kelto {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One desktop shared by both benchmarks. The constructor sets anything up only when the fixture is
// ready and a `chromium` program is found; otherwise every member after `fixture` stays empty.
struct Desktop {
    testing::DesktopFixture fixture{
        testing::DesktopFixture::Options{.tray = false, .accessibilityBus = true}};
    // Emplaced only on a ready desktop, and held for the static instance's life, so the fixture's
    // variables stay in force for every launch.
    std::optional<testing::ScopedEnvironment> onDesktop;
    std::shared_ptr<platform::AtspiAccessibility> accessibility;
    std::unique_ptr<ProjectRootResolver> roots;
    ContextProviderRegistry registry;
    std::filesystem::path page;

    Desktop() {
        // Returning here leaves `accessibility` null, which is what `ready()` reports.
        if (!fixture.ready() || !testing::findProgram("chromium")) return;
        onDesktop.emplace(fixture.variables());
        accessibility = std::make_shared<platform::AtspiAccessibility>();
        accessibility->requestProcessTrust();
        roots = std::make_unique<ProjectRootResolver>(fixture.folder().string());
        auto scripts = std::make_shared<platform::LinuxAutomationScripts>();
        // The registry gets the same accessibility object the window wait polls, so both go
        // through one connection to the bus.
        registry = ContextProviderRegistry::standard(
            ContextOptions{}, *roots, std::make_shared<AutomationAccess>(scripts),
            std::make_shared<AppleScriptRunner>(scripts), accessibility);
        // The page's title "Bench page" is what `windowOnTheBus` looks for (with the browser's
        // suffix) and what a read must report.
        page = fixture.folder() / "page.html";
        std::ofstream(page) << "<!DOCTYPE html><html><head><title>Bench page</title></head>"
                               "<body><p>Some text</p></body></html>";
    }
    bool ready() const { return accessibility != nullptr; }
};

// Built on the first call, so one desktop serves both benchmarks for the whole process.
Desktop& desktop() {
    static Desktop instance;
    return instance;
}

// Waits until the browser's front window is on the bus, without asking the browser anything.
bool windowOnTheBus(const platform::Accessibility& accessibility, int pid) {
    // Polls every 100 ms for up to 60 s; reading the application's children is the only thing
    // asked, so the browser is not yet made to describe its page.
    for (auto end = Clock::now() + 60s; Clock::now() < end; std::this_thread::sleep_for(100ms)) {
        for (auto& window : AXElement::application(accessibility, pid, AXElement::kTimeout).children()) {
            if (window.title() == "Bench page - Chromium") return true;
        }
    }
    return false;
}

void BM_FirstReadOfANewBrowser(benchmark::State& state) {
    auto& d = desktop();
    if (!d.ready()) return state.SkipWithError("no desktop with the accessibility bus or no Chromium");
    int run = 0;
    for (auto _ : state) {
        // A new profile folder on each iteration ("profile1" to "profile5"), so every launch is a
        // first start with no state left from the previous one.
        const auto profile = d.fixture.folder() / ("profile" + std::to_string(++run));
        auto& browser = d.fixture.launch(
            testing::chromiumCommand(profile.string(), {"file://" + d.page.string()}),
            {"HOME=" + d.fixture.folder().string()});
        if (!browser.started() || !windowOnTheBus(*d.accessibility, browser.pid())) {
            return state.SkipWithError("the browser did not come up");
        }
        const AppIdentity app{browser.pid(), "chromium", "Chromium"};
        // Only the registry's read is timed; the launch and the wait for the window are kept out
        // through `SetIterationTime` and manual time.
        const auto start = Clock::now();
        const auto context = d.registry.context(app);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // A failed or wrong read still counts as a timed iteration; it shows only in "missed".
        if (!context || context->windowTitle != "Bench page") {
            state.counters["missed"] += 1;
        }
        // The browser is ended in each iteration, so at most one runs at a time.
        browser.signal(SIGTERM);
        browser.exitCode();
    }
}
BENCHMARK(BM_FirstReadOfANewBrowser)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadOfAnAskedBrowser(benchmark::State& state) {
    auto& d = desktop();
    if (!d.ready()) return state.SkipWithError("no desktop with the accessibility bus or no Chromium");
    auto& browser = d.fixture.launch(
        testing::chromiumCommand((d.fixture.folder() / "asked").string(),
                                 {"file://" + d.page.string()}),
        {"HOME=" + d.fixture.folder().string()});
    if (!browser.started() || !windowOnTheBus(*d.accessibility, browser.pid())) {
        return state.SkipWithError("the browser did not come up");
    }
    const AppIdentity app{browser.pid(), "chromium", "Chromium"};
    // This first, untimed read is what makes the browser describe its page; the loop then times
    // only reads of a browser already asked.
    d.registry.context(app);
    for (auto _ : state) benchmark::DoNotOptimize(d.registry.context(app));
    browser.signal(SIGTERM);
    browser.exitCode();
}
BENCHMARK(BM_ReadOfAnAskedBrowser)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelto
