/*
 * Checks CurrentActivityModel built on the fixture's engine and shared clock. It covers the state
 * shown for a running activity with its elapsed text, and for the starting, paused and
 * outside-work-hours cases.
 */
#include <gtest/gtest.h>

#include "menu_bar_fixture.h"
#include "menubar/current_activity_model.h"
#include "projects/project_fixture.h"

namespace kelto {
namespace {

using Kind = CurrentActivityModel::State::Kind;
using testing::kBase;

class CurrentActivityTest : public testing::MenuBarTest {
protected:
    void SetUp() override {
        MenuBarTest::SetUp();
        model = std::make_unique<CurrentActivityModel>(*engine, modelClock());
    }
    void TearDown() override {
        // The model is dropped before the engine and database it reads from.
        model.reset();
        MenuBarTest::TearDown();
    }
    std::unique_ptr<CurrentActivityModel> model;
};

TEST_F(CurrentActivityTest, TheClockCountsFromTheSegmentsStartWithoutReading) {
    // A 10000-character title ending in markup characters must come back unchanged.
    const std::string title = std::string(10000, 'x') + "<b>&";
    provider->answer(ActivityContext::title(title));
    passAt(0);
    ASSERT_EQ(model->state().kind, Kind::activity);
    EXPECT_EQ(model->state().appName.toStdString(), "Editor");
    EXPECT_EQ(model->state().title->toStdString(), title);

    // Counts SELECT statements while ticking, since the elapsed text comes from the clock and the
    // segment's start alone. 3900 seconds is 65 minutes, shown as 1h 05m.
    testing::StatementCounter queries(*database, "SELECT");
    for (auto [seconds, text] : {std::pair{59.0, "59s"}, {60.0, "1m"}, {3900.0, "1h 05m"}}) {
        clock = kBase + seconds;
        model->tick();
        EXPECT_EQ(model->state().elapsed.toStdString(), text);
    }
    EXPECT_EQ(queries.count(), 0);
}

TEST_F(CurrentActivityTest, OtherStatesShowTheirSentenceOrNothing) {
    EXPECT_EQ(model->state().kind, Kind::message);
    EXPECT_EQ(model->state().message.toStdString(), "Starting…");
    passAt(0);
    engine->pause(kDistantFuture);
    EXPECT_EQ(model->state().kind, Kind::message);
    EXPECT_EQ(model->state().message.toStdString(), "Paused");
    EXPECT_STREQ(model->state().symbol, "pause.circle");

    engine->resume();
    // Work hours end at 01:00, so passing at 10 falls outside them and the model hides.
    workHoursOnTuesday(0, 60);  // 00:00-01:00; the base is 10:00
    passAt(10);
    ASSERT_EQ(engine->status().kind, TrackingStatus::Kind::outsideWorkHours);
    EXPECT_EQ(model->state().kind, Kind::hidden);
}

}  // namespace
}  // namespace kelto
