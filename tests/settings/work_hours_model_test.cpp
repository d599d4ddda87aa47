/*
 * Tests the work-hours model that loads and saves one device's work-hours schedule in an in-memory
 * database, with writes done on a held pool. Edits wait out a pause before one save, and the
 * refresh callback counts each successful save. The fixture reads back what was stored and waits
 * on the model until no save is pending. `open` mirrors a pane appearing and everything finishing.
 */
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "schedules/schedule_store.h"
#include "settings/work_hours_model.h"
#include "storage/storage_test_support.h"
#include "storage/work_hours.h"
#include "support/held_pool.h"

namespace kelto {
namespace {

using Window = WeeklySchedule::Window;
using Windows = std::vector<Window>;

class WorkHoursModelTest : public ::testing::Test {
protected:
    // The refresh callback only counts calls, so the tests can check how many saves succeeded.
    std::unique_ptr<WorkHoursModel> makeModel(AppDatabase* database) {
        return std::make_unique<WorkHoursModel>(
            database, [this] { ++refreshes; },
            kit::Environment{currentDate, [] { return Calendar("UTC", "en_GB"); }, &pool});
    }
    ScheduleStore::WorkHoursState stored() {
        return database->pool().read([&](db::Connection& c) {
            return ScheduleStore::workHours(c, database->localDevice().id);
        });
    }
    // Counting rows shows that a preset is written once rather than added again.
    std::int64_t storedSchedules() {
        return testing::readOne<std::int64_t>(
            *database, "SELECT COUNT(*) FROM schedule WHERE kind = 'work_hours'");
    }
    void execute(const std::string& sql) {
        database->pool().write([&](db::Connection& c) { c.exec(sql); });
    }
    // Lets every pause, write and load finish.
    void settleAll(WorkHoursModel& model) {
        // qWaitFor runs the event loop so the pause can expire and the save start. It fails after
        // 5000 ms.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.hasPendingSave(); }, 5000));
        // Settling the pool finishes the write the save queued.
        pool.settle();
    }
    void open(WorkHoursModel& model) {
        model.appear();
        settleAll(model);
    }

    std::unique_ptr<AppDatabase> database = testing::memoryDatabase();
    testing::HeldPool pool;
    int refreshes = 0;
};

// An empty database shows the weekdays preset, switched off. It is not stored until the pause
// ends, and then it is stored as one row with one refresh.
TEST_F(WorkHoursModelTest, OpeningShowsThePresetAndStoresItAfterThePause) {
    auto model = makeModel(database.get());
    model->appear();
    pool.settle();
    EXPECT_FALSE(model->state().enabled);
    EXPECT_EQ(model->state().windows, WorkHours::weekdaysNineToFive);
    EXPECT_FALSE(model->state().hoursEditable());
    EXPECT_TRUE(model->hasPendingSave());
    EXPECT_EQ(storedSchedules(), 0);

    settleAll(*model);
    EXPECT_EQ(storedSchedules(), 1);
    EXPECT_EQ(stored(), (ScheduleStore::WorkHoursState{false, WorkHours::weekdaysNineToFive}));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(WorkHoursModelTest, ABurstOfEditsIsSavedOnceWithTheLastValue) {
    auto model = makeModel(database.get());
    open(*model);
    model->setEnabled(true);
    settleAll(*model);
    const int before = refreshes;

    // Each edit restarts the pause, so settling the pool between edits stores nothing, and only
    // 1030 reaches the database.
    for (std::int64_t end : {1000, 1010, 1030}) {
        Windows windows = model->state().windows;
        windows[0].endMinute = end;
        model->setWindows(windows);
        pool.settle();
    }
    EXPECT_TRUE(model->hasPendingSave());
    EXPECT_EQ(stored().windows, WorkHours::weekdaysNineToFive);

    settleAll(*model);
    EXPECT_EQ(stored().windows[0], (Window{2, 540, 1030}));
    EXPECT_EQ(refreshes - before, 1);

    // A preset equal to the hours shown is no edit.
    model->choosePreset(WorkHoursModel::Preset::weekdays);
    // The second call matches the hours already shown, so it queues nothing. The count of 2 is the
    // burst plus the first preset call.
    model->choosePreset(WorkHoursModel::Preset::weekdays);
    settleAll(*model);
    EXPECT_EQ(stored().windows, WorkHours::weekdaysNineToFive);
    EXPECT_EQ(refreshes - before, 2);
}

TEST_F(WorkHoursModelTest, APendingEditIsSavedWhenThePaneLeavesOrGoes) {
    auto model = makeModel(database.get());
    open(*model);
    model->choosePreset(WorkHoursModel::Preset::everyDay);
    // Disappearing saves the pending edit at once rather than after the pause.
    model->disappear();
    EXPECT_FALSE(model->hasPendingSave());
    pool.settle();
    EXPECT_EQ(stored().windows, WorkHours::everyDayNineToFive);

    model->setWindows({{4, 60, 120}});
    // Destroying the model also writes its pending edit.
    model.reset();
    pool.settle();
    EXPECT_EQ(stored().windows, (Windows{{4, 60, 120}}));
}

TEST_F(WorkHoursModelTest, TurningOnStoresThePresetAndAlwaysTrackTurnsOffKeepingTheHours) {
    auto model = makeModel(database.get());
    // Switching on without appear saves without a pause, since a pool settle alone stores it.
    model->setEnabled(true);
    pool.settle();
    EXPECT_EQ(stored(), (ScheduleStore::WorkHoursState{true, WorkHours::weekdaysNineToFive}));
    EXPECT_EQ(storedSchedules(), 1);
    EXPECT_TRUE(model->state().enabled);
    EXPECT_TRUE(model->state().hoursEditable());
    EXPECT_EQ(model->state().windows, WorkHours::weekdaysNineToFive);
    EXPECT_EQ(refreshes, 1);

    model->setWindows({{3, 600, 660}});
    // Always-track switches work hours off but stores the edited hours, not a preset.
    model->choosePreset(WorkHoursModel::Preset::alwaysTrack);
    settleAll(*model);
    EXPECT_EQ(stored(), (ScheduleStore::WorkHoursState{false, {{3, 600, 660}}}));
    EXPECT_FALSE(model->state().hoursEditable());
}

TEST_F(WorkHoursModelTest, AFailedLoadLocksTheHoursUntilALoadSucceeds) {
    auto model = makeModel(database.get());
    // Hiding the table makes the load fail, and the model then refuses edits to the hours.
    execute("ALTER TABLE schedule RENAME TO schedule_away");
    model->appear();
    pool.settle();
    EXPECT_FALSE(model->state().loadError.isEmpty());
    EXPECT_EQ(model->state().shownError(), model->state().loadError);
    EXPECT_FALSE(model->state().hoursEditable());
    model->setWindows({{2, 60, 120}});
    EXPECT_FALSE(model->hasPendingSave());
    EXPECT_TRUE(model->state().windows.empty());

    execute("ALTER TABLE schedule_away RENAME TO schedule");
    open(*model);
    EXPECT_TRUE(model->state().loadError.isEmpty());
    EXPECT_TRUE(model->state().isLoaded);
    EXPECT_EQ(model->state().windows, WorkHours::weekdaysNineToFive);
}

TEST_F(WorkHoursModelTest, AFailedWriteShowsTheRedLineUntilTheNextSuccess) {
    auto model = makeModel(database.get());
    open(*model);
    model->setEnabled(true);
    settleAll(*model);
    const int before = refreshes;

    // The trigger aborts every insert of a range, so the save fails with the trigger's message
    // while the screen keeps the edit.
    execute("CREATE TRIGGER refuse BEFORE INSERT ON schedule_window "
            "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    model->setWindows({{4, 60, 120}});
    settleAll(*model);
    EXPECT_TRUE(model->state().errorMessage.contains(QStringLiteral("the disk is full")));
    EXPECT_EQ(model->state().windows, (Windows{{4, 60, 120}}));
    EXPECT_EQ(refreshes, before);

    execute("DROP TRIGGER refuse");
    // A later successful save clears the error and refreshes once.
    model->setEnabled(false);
    pool.settle();
    EXPECT_TRUE(model->state().errorMessage.isEmpty());
    EXPECT_EQ(refreshes, before + 1);
}

TEST_F(WorkHoursModelTest, WithoutADatabaseTheSwitchChangesOnlyOnScreen) {
    // With no database the switch changes only on screen: no save is queued and there is no
    // refresh.
    auto model = makeModel(nullptr);
    model->appear();
    model->setEnabled(true);
    pool.settle();
    EXPECT_TRUE(model->state().enabled);
    EXPECT_TRUE(model->state().windows.empty());
    model->setWindows({{2, 60, 120}});
    EXPECT_FALSE(model->hasPendingSave());
    EXPECT_EQ(refreshes, 0);
}

}  // namespace
}  // namespace kelto
