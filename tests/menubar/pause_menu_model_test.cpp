/*
 * Drives PauseMenuModel against the fixture's tracking engine and test clock. It checks what the
 * menu offers through its paused and expanded state, and what pausing and resuming do to the
 * engine.
 */
#include <gtest/gtest.h>

#include "menu_bar_fixture.h"
#include "menubar/pause_menu_model.h"

namespace kelto {
namespace {

using testing::kBase;

class PauseMenuTest : public testing::MenuBarTest {
protected:
    // The model is built on the engine and clock made by the base SetUp, so it is created after
    // that SetUp and reset in TearDown before the base tears them down.
    void SetUp() override {
        MenuBarTest::SetUp();
        model = std::make_unique<PauseMenuModel>(*engine, modelClock());
    }
    void TearDown() override {
        model.reset();
        MenuBarTest::TearDown();
    }
    std::unique_ptr<PauseMenuModel> model;
};

TEST_F(PauseMenuTest, AChoiceClosesTheListPausesAndOnlyResumeRemains) {
    passAt(0);
    model->toggleExpanded();
    EXPECT_EQ(model->state(), (PauseMenuModel::State{false, true}));
    clock = kBase + 30;
    model->pause(PauseChoice::oneHour);
    EXPECT_EQ(model->state(), (PauseMenuModel::State{true, false}));
    // oneHour counts from the clock at the moment of choosing: kBase + 30 + 3600 = kBase + 3630.
    EXPECT_EQ(engine->pausedUntil(), kBase + 30 + 3600);
    EXPECT_EQ(engine->status(), TrackingStatus::paused(kBase + 3630));
    EXPECT_FALSE(engine->current());

    // A pause past its end still offers only "Resume Tracking" until the engine clears it.
    clock = kBase + 7200;
    EXPECT_TRUE(model->state().paused);
    model->resume();
    // The checks come after settle, so the engine's work set off by resume has finished before
    // they run.
    settle();
    EXPECT_FALSE(model->state().paused);
    EXPECT_FALSE(engine->pausedUntil());
    EXPECT_EQ(engine->status().kind, TrackingStatus::Kind::tracking);
}

TEST_F(PauseMenuTest, UntilTomorrowIsTheNextMidnight) {
    // One second before the UTC midnight after kBase, so the expected end is one second later.
    clock = testing::kUTC.startOfDay(kBase) + 86399;
    model->pause(PauseChoice::untilTomorrow);
    EXPECT_EQ(engine->pausedUntil(), testing::kUTC.startOfDay(kBase) + 86400);
}

}  // namespace
}  // namespace kelto
