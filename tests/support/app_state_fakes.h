#pragma once

#include <QTemporaryDir>

#include <filesystem>
#include <memory>

#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fake/fake_idle_clock.h"
#include "platform/fake/fake_system_event_source.h"
#include "platform/fake/fake_system_info.h"
#include "platform/fake/fake_user_defaults.h"
#include "platform/fake/fake_workspace.h"
#include "shell/app_state.h"
#include "support/scoped_environment.h"

namespace kelto::testing {

// The fakes one start-up of the program reads, with a data folder of its own for as long as
// they live.
struct AppStateFakes {
    QTemporaryDir home;
    ScopedEnvironment dataHome{"XDG_DATA_HOME", home.filePath("data").toStdString()};
    platform::FakeWorkspace workspace;
    platform::FakeSystemEventSource systemEvents;
    platform::FakeSystemInfo systemInfo;
    platform::FakeUserDefaults defaults;

    // Where the database goes.
    std::filesystem::path dataFolder() const {
        return std::filesystem::path(home.filePath("data").toStdString()) / "Kelto";
    }

    // What a start-up needs, over these fakes; the optional services are left to the test.
    AppState::Platform platform() {
        return AppState::Platform{
            .workspace = workspace,
            .systemEvents = systemEvents,
            .idleClock = std::make_shared<platform::FakeIdleClock>(),
            .accessibility = std::make_shared<platform::FakeAccessibility>(),
            .automation = std::make_shared<platform::FakeAutomationScripts>(),
            .systemInfo = systemInfo,
            .defaults = defaults};
    }
};

}  // namespace kelto::testing
