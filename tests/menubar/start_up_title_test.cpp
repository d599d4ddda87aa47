/*
 * Checks that AppState builds the menu-bar title through the platform's menuBarTitle hook while
 * the engine is still starting, and that the title then answers a revision change from the engine.
 * The hook wraps menuBarTitleStep and records the engine's status at the moment it is called.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "menubar/menu_bar_title.h"
#include "platform/fake/fake_event_store.h"
#include "platform/fake/fake_notifier.h"
#include "shell/kit/background_pool.h"
#include "storage/storage_test_support.h"
#include "support/app_state_fakes.h"
#include "tracking/tracking_engine.h"

namespace kelto {
namespace {

TEST(StartUp, MakesAndStartsTheTitleBeforeTheEngineSamples) {
    testing::AppStateFakes fakes;
    fakes.defaults.set("menuBar.format", std::string("todayTotal"));

    bool madeBeforeTheFirstSample = false;
    auto step = menuBarTitleStep(fakes.defaults);
    AppState::Platform services = fakes.platform();
    services.eventStore = std::make_shared<platform::FakeEventStore>();
    services.notifier = std::make_shared<platform::FakeNotifier>();
    // Called while AppState is being built; a starting status here shows the title exists before
    // the first sample.
    services.menuBarTitle = [&](AppDatabase& database, TrackingEngine& tracking) {
        madeBeforeTheFirstSample = tracking.status().kind == TrackingStatus::Kind::starting;
        return step(database, tracking);
    };
    AppState state(services);
    ASSERT_NE(state.menuBarTitle(), nullptr);
    EXPECT_TRUE(madeBeforeTheFirstSample);

    // Started: a save of the engine refreshes it.
    const double now = secondsSince1970(currentDate());
    state.database()->pool().write([&](db::Connection& c) {
        // A 600-second segment that ends 100 seconds before the current time.
        db::insert(c, testing::segment("s", "org.mail", now - 700, 600));
    });
    // Emitting revisionChanged by hand stands for a save of the engine.
    emit state.tracking()->revisionChanged();
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.menuBarTitle()->text().has_value(); }, 10000));
    // The title's reads use the database: they end before it goes.
    kit::backgroundPool().waitForDone();
}

}  // namespace
}  // namespace kelto
