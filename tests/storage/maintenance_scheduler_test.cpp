#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "activity_fixture.h"
#include "core/log.h"
#include "fake_continuous_clock.h"
#include "platform/fake/fake_user_defaults.h"
#include "storage/maintenance_scheduler.h"
#include "storage/rollups.h"

namespace kelto {
namespace {

using testing::FakeContinuousClock;
using testing::FileDatabase;
using testing::segment;

// Collects what the "maintenance" logger writes during the test.
class MaintenanceLog {
public:
    MaintenanceLog() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(text_)) {
        log("maintenance")->sinks().push_back(sink_);
    }
    ~MaintenanceLog() {
        auto& sinks = log("maintenance")->sinks();
        sinks.erase(std::find(sinks.begin(), sinks.end(), sink_));
    }
    std::string text() {
        sink_->flush();
        return text_.str();
    }

private:
    std::ostringstream text_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

class MaintenanceSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Twelve segments from 2001, one recent tombstone, and a record logged three times.
        std::vector<ActivitySegment> old;
        for (int i = 0; i < 12; ++i)
            old.push_back(segment("old" + std::to_string(i), "com.a", 978307200 + i, 1));
        auto tomb = segment("tomb", "com.a", secondsSince1970(currentDate()) - 5 * 86400, 1);
        database->write([&](SyncWriter& w) {
            for (const auto& s : old) w.save(s);
            w.save(tomb);
            w.save(old[0]);
            w.save(old[0]);
            w.deleteRecord(tomb);
        });
    }

    std::unique_ptr<MaintenanceScheduler> scheduler(FakeContinuousClock*& clock) {
        auto owned = std::make_unique<FakeContinuousClock>();
        clock = owned.get();
        return std::make_unique<MaintenanceScheduler>(
            *database,
            [this](std::string_view key) {
                ++preferenceReads;
                return defaults.integerValue(key);
            },
            std::move(owned));
    }
    std::int64_t segments() { return database.count("SELECT COUNT(*) FROM activity_segment"); }
    std::int64_t logRows() { return database.count("SELECT COUNT(*) FROM change_log"); }

    FileDatabase database;
    platform::FakeUserDefaults defaults;
    std::atomic<int> preferenceReads{0};
};

TEST_F(MaintenanceSchedulerTest, PassesRunAtStartAndSixHoursAfterEachOther) {
    defaults.set("privacy.retentionDays", std::int64_t{30});
    MaintenanceLog logged;
    FakeContinuousClock* clock = nullptr;
    auto maintenance = scheduler(clock);
    maintenance->start();
    // The first pass ran without waiting; the next one is due six hours after it ended.
    EXPECT_EQ(clock->awaitWaiter([](auto d) { return d.has_value(); }), 1000 + 21600);
    EXPECT_EQ(preferenceReads, 1);
    EXPECT_EQ(segments(), 0);  // twelve by retention, the tombstone by the purge
    EXPECT_EQ(logRows(), 0);
    EXPECT_EQ(database.walSize(), 0u);
    EXPECT_NE(logged.text().find("Retention removed 12 segments"), std::string::npos)
        << logged.text();

    maintenance->start();  // no second loop
    clock->advance(21599);
    EXPECT_EQ(clock->awaitWaiter([](auto d) { return d.has_value(); }), 1000 + 21600);
    EXPECT_EQ(preferenceReads, 1);

    clock->advance(1);
    EXPECT_EQ(clock->awaitWaiter([](auto d) { return d == 1000 + 2 * 21600; }), 1000 + 2 * 21600);
    EXPECT_EQ(preferenceReads, 2);
}

TEST_F(MaintenanceSchedulerTest, RunNowAppliesTheCurrentPeriodWithoutMovingTheSchedule) {
    MaintenanceLog logged;
    FakeContinuousClock* clock = nullptr;
    auto maintenance = scheduler(clock);
    maintenance->start();
    clock->awaitWaiter([](auto d) { return d.has_value(); });
    // Without a retention period nothing is removed by age, but the rest of the pass runs.
    EXPECT_EQ(segments(), 12);
    EXPECT_EQ(logRows(), 12);
    EXPECT_EQ(database.walSize(), 0u);

    for (const char* text : {"abc", "0", "-1"}) {
        defaults.set("privacy.retentionDays", std::string(text));
        maintenance->runNow().get();
        EXPECT_EQ(segments(), 12) << text;
    }
    EXPECT_EQ(logged.text().find("Retention removed"), std::string::npos) << logged.text();

    clock->advance(600);
    defaults.set("privacy.retentionDays", std::string("30"));
    maintenance->runNow().get();
    EXPECT_EQ(segments(), 0);
    EXPECT_EQ(clock->awaitWaiter([](auto d) { return d.has_value(); }), 1000 + 21600);
}

// Daily totals an older version cut at the clock (after it stepped back) are whole again after
// the first pass of a start.
TEST_F(MaintenanceSchedulerTest, TheFirstPassRaisesShortTotals) {
    auto expected = [&] {
        return database.count("SELECT CAST(SUM(seconds) AS INTEGER) FROM daily_rollup");
    };
    database->writer().write(Rollups::rebuildAll);
    const auto whole = expected();
    ASSERT_GT(whole, 0);
    database->writer().write(
        [](db::Connection& db) { db.exec("UPDATE daily_rollup SET seconds = 0"); });
    FakeContinuousClock* clock = nullptr;
    auto maintenance = scheduler(clock);
    maintenance->start();
    clock->awaitWaiter([](auto d) { return d.has_value(); });
    EXPECT_EQ(expected(), whole);
}

// Work an earlier run left unfinished is continued after the first pass, once; once the program
// leaves, a pass ends before its next step and continues nothing.
TEST_F(MaintenanceSchedulerTest, ContinuesUnfinishedWorkOnceAndEndsWhenTheProgramLeaves) {
    defaults.set("privacy.retentionDays", std::int64_t{30});
    std::atomic<int> resumed{0};
    auto schedulerOn = [&](AppDatabase& on) {
        return std::make_unique<MaintenanceScheduler>(
            on, [this](std::string_view key) { return defaults.integerValue(key); },
            std::make_unique<FakeContinuousClock>(), [&] { ++resumed; });
    };
    database->requestStop();
    schedulerOn(*database)->runNow().get();
    EXPECT_EQ(segments(), 13);
    EXPECT_EQ(logRows(), 16);
    EXPECT_EQ(resumed, 0);

    FileDatabase running;
    auto maintenance = schedulerOn(*running);
    maintenance->runNow().get();
    maintenance->runNow().get();
    EXPECT_EQ(resumed, 1);
}

TEST_F(MaintenanceSchedulerTest, AFailingStepEndsThePassWithOneLogLine) {
    defaults.set("privacy.retentionDays", std::int64_t{30});
    database.exec(
        "CREATE TRIGGER refuse BEFORE DELETE ON activity_segment WHEN OLD.deleted = 1 "
        "BEGIN SELECT RAISE(ABORT, 'purge refused'); END");
    const auto wal = database.walSize();
    MaintenanceLog logged;
    FakeContinuousClock* clock = nullptr;
    auto maintenance = scheduler(clock);
    maintenance->runNow().get();

    EXPECT_NE(logged.text().find("Maintenance failed: purge refused"), std::string::npos)
        << logged.text();
    EXPECT_EQ(segments(), 13);           // no retention
    EXPECT_EQ(logRows(), 16);            // no compaction
    EXPECT_GE(database.walSize(), wal);  // no checkpoint
    EXPECT_GT(database.walSize(), 0u);

    // The next pass starts again from the beginning.
    database.exec("DROP TRIGGER refuse");
    maintenance->runNow().get();
    EXPECT_EQ(segments(), 0);
}

TEST(BootTimeClock, WaitsUntilADeadlineOrAnInterrupt) {
    BootTimeClock clock;
    const double start = clock.now();
    clock.wait(start + 0.01);
    EXPECT_GE(clock.now(), start + 0.01);
    clock.wait(start - 5);  // already passed

    clock.interrupt();
    clock.wait(std::nullopt);  // the earlier interrupt ends it

    std::thread waiter([&] { clock.wait(clock.now() + 3600); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clock.interrupt();
    waiter.join();
}

}  // namespace
}  // namespace kelto
