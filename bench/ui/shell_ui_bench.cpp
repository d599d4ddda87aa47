// The whole start-up over the three-year data set: AppState opening the database where the
// program finds it, making every service and starting them, up to the engine's first sample.

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>

#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fake/fake_idle_clock.h"
#include "platform/fake/fake_system_event_source.h"
#include "platform/fake/fake_system_info.h"
#include "platform/fake/fake_workspace.h"
#include "shell/app_state.h"
#include "tracking/tracking_engine.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

// The data set where the start-up looks for the database: a data folder whose database is a
// link to it.
const std::filesystem::path& dataHome(const AppDatabase& database) {
    static QTemporaryDir* folder = new QTemporaryDir;
    static const std::filesystem::path home = [&] {
        std::filesystem::path root = folder->path().toStdString();
        std::filesystem::create_directories(root / "Kelto");
        std::filesystem::create_symlink(std::filesystem::absolute(*database.location()),
                                        root / "Kelto" / "kelto.sqlite");
        return root;
    }();
    return home;
}

struct Desktop {
    platform::FakeWorkspace workspace;
    platform::FakeSystemEventSource systemEvents;
    platform::FakeSystemInfo systemInfo;
};

const Registrar startUp("shell-app-state-start-up", [](Run& run) {
    auto& c = run.context();
    if (!c.database.location()) return run.complete();
    setenv("XDG_DATA_HOME", dataHome(c.database).c_str(), 1);
    auto* desktop = run.keep(std::make_unique<Desktop>());
    desktop->workspace.setFrontmost(
        platform::RunningApplication{5, "com.vendor.editor", "Text Editor"});
    auto* state = run.keep(std::make_unique<AppState>(AppState::Platform{
        .workspace = desktop->workspace,
        .systemEvents = desktop->systemEvents,
        .idleClock = std::make_shared<platform::FakeIdleClock>(),
        .accessibility = std::make_shared<platform::FakeAccessibility>(),
        .automation = std::make_shared<platform::FakeAutomationScripts>(),
        .systemInfo = desktop->systemInfo,
        .defaults = c.defaults}));
    auto* tracking = state->tracking();
    if (!tracking) return run.complete();
    auto sampled = [&run, tracking] {
        if (tracking->status().kind != TrackingStatus::Kind::starting) run.complete();
    };
    QObject::connect(tracking, &TrackingEngine::statusChanged, tracking, sampled);
    sampled();
});

}  // namespace
}  // namespace kelto::uibench
