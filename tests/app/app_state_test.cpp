#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

#include "app/app_state.h"
#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fake/fake_idle_clock.h"
#include "platform/fake/fake_system_event_source.h"
#include "platform/fake/fake_system_info.h"
#include "platform/fake/fake_user_defaults.h"
#include "platform/fake/fake_workspace.h"
#include "platform/qt_application.h"
#include "scoped_environment.h"

namespace kelto {
namespace {

TEST(AppState, ADatabaseThatCannotOpenBecomesTheStartupErrorAndNothingElseStarts) {
    kelto::testing::qtApplication();
    QTemporaryDir dir;
    // A file where the data folder belongs.
    auto blocker = dir.filePath("data").toStdString();
    std::ofstream(blocker) << "not a folder";
    kelto::testing::ScopedEnvironment dataHome("XDG_DATA_HOME", blocker);

    platform::FakeWorkspace workspace;
    platform::FakeSystemEventSource systemEvents;
    platform::FakeSystemInfo systemInfo;
    platform::FakeUserDefaults defaults;
    AppState state({workspace, systemEvents, std::make_shared<platform::FakeIdleClock>(),
                    std::make_shared<platform::FakeAccessibility>(),
                    std::make_shared<platform::FakeAutomationScripts>(), systemInfo, defaults});

    ASSERT_TRUE(state.startupError());
    EXPECT_FALSE(state.startupError()->empty());
    EXPECT_EQ(state.database(), nullptr);
    EXPECT_EQ(state.tracking(), nullptr);
    EXPECT_EQ(state.maintenance(), nullptr);
}

}  // namespace
}  // namespace kelto
