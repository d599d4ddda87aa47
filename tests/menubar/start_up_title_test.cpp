#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "menubar/menu_bar_title.h"
#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_idle_clock.h"
#include "platform/fake/fake_notifier.h"
#include "platform/fake/fake_system_event_source.h"
#include "platform/fake/fake_system_info.h"
#include "platform/fake/fake_user_defaults.h"
#include "platform/fake/fake_workspace.h"
#include "shell/app_state.h"
#include "shell/kit/background_pool.h"
#include "storage/storage_test_support.h"
#include "support/scoped_environment.h"
#include "tracking/tracking_engine.h"

namespace kelto {
namespace {

TEST(StartUp, MakesAndStartsTheTitleBeforeTheEngineSamples) {
    QTemporaryDir home;
    testing::ScopedEnvironment dataHome{"XDG_DATA_HOME", home.path().toStdString()};
    platform::FakeWorkspace workspace;
    platform::FakeSystemEventSource systemEvents;
    platform::FakeSystemInfo systemInfo;
    platform::FakeUserDefaults defaults;
    defaults.set("menuBar.format", std::string("todayTotal"));

    bool madeBeforeTheFirstSample = false;
    auto step = menuBarTitleStep(defaults);
    AppState state(AppState::Platform{
        .workspace = workspace,
        .systemEvents = systemEvents,
        .idleClock = std::make_shared<platform::FakeIdleClock>(),
        .accessibility = std::make_shared<platform::FakeAccessibility>(),
        .automation = std::make_shared<platform::FakeAutomationScripts>(),
        .systemInfo = systemInfo,
        .defaults = defaults,
        .eventStore = std::make_shared<platform::FakeEventStore>(),
        .notifier = std::make_shared<platform::FakeNotifier>(),
        .menuBarTitle =
            [&](AppDatabase& database, TrackingEngine& tracking) {
                madeBeforeTheFirstSample =
                    tracking.status().kind == TrackingStatus::Kind::starting;
                return step(database, tracking);
            }});
    ASSERT_NE(state.menuBarTitle(), nullptr);
    EXPECT_TRUE(madeBeforeTheFirstSample);

    // Started: a save of the engine refreshes it.
    const double now = secondsSince1970(currentDate());
    state.database()->pool().write([&](db::Connection& c) {
        db::insert(c, testing::segment("s", "org.mail", now - 700, 600));
    });
    emit state.tracking()->revisionChanged();
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.menuBarTitle()->text().has_value(); }, 10000));
    // The title's reads use the database: they end before it goes.
    kit::backgroundPool().waitForDone();
}

}  // namespace
}  // namespace kelto
