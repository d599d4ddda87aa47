#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "settings/erasure_progress_model.h"
#include "storage/data_maintenance_job.h"
#include "storage/storage_test_support.h"

namespace kelto {
namespace {

using Progress = ErasureProgressModel::Progress;
using testing::memoryDatabase;
using testing::readOne;
using testing::segment;

class ErasureProgressTest : public ::testing::Test {
protected:
    std::unique_ptr<AppDatabase> database = memoryDatabase();

    // Segments starting at 100, 200, 300, 400 and 500 s, saved in that order.
    void SetUp() override {
        database->write([&](SyncWriter& w) {
            for (int start : {100, 200, 300, 400, 500}) {
                w.save(segment("s" + std::to_string(start), "a", start, 60));
            }
        });
    }
    std::int64_t rowOf(int start) {
        return readOne<std::int64_t>(*database, "SELECT rowid FROM activity_segment WHERE id = 's" +
                                                    std::to_string(start) + "'");
    }
    void store(ErasureJob::Kind key, std::optional<ErasureJob> job) {
        database->writer().write(
            [&](db::Connection& c) { ErasureJobs::store(job, ErasureJobs::keyOf(key), c); });
    }
    // Reads again and waits for the model to show `expected`.
    bool reads(ErasureProgressModel& model, std::optional<Progress> expected) {
        model.readProgress();
        return QTest::qWaitFor([&] { return model.progress() == expected; });
    }
};

// What an erasure took so far and what it takes in all: what it removed, and what is left of
// its scope as its steps choose it, for every kind an earlier run can leave.
TEST_F(ErasureProgressTest, CountsWhatTheStoredErasureTakesInAll) {
    const struct {
        const char* name;
        ErasureJob::Kind key;
        ErasureJob job;
        Progress expected;
    } cases[] = {
        {"a range half done", ErasureJob::Kind::range,
         {.kind = ErasureJob::Kind::range, .from = 150, .to = 450, .position = 250, .removed = 5},
         {5, 7}},
        {"a range that keeps what was recorded after it was asked", ErasureJob::Kind::range,
         {.kind = ErasureJob::Kind::range,
          .from = 150,
          .to = 450,
          .position = 250,
          .lastRow = rowOf(300),
          .removed = 5},
         {5, 6}},
        {"everything, by rowid", ErasureJob::Kind::range,
         {.kind = ErasureJob::Kind::all,
          .from = -1e12,
          .to = 1e11,
          .lastRow = rowOf(400),
          .nextRow = rowOf(200),
          .removed = 1},
         {1, 4}},
        {"retention", ErasureJob::Kind::retention,
         {.kind = ErasureJob::Kind::retention, .from = -1e12, .to = 350, .position = 150,
          .removed = 10},
         {10, 12}},
    };
    for (const auto& c : cases) {
        store(c.key, c.job);
        ErasureProgressModel model(*database);
        QSignalSpy changed(&model, &ErasureProgressModel::changed);
        model.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return model.progress() == c.expected; })) << c.name;
        EXPECT_EQ(changed.count(), 1) << c.name;
        store(c.key, std::nullopt);
    }
}

// The count is what the sheet showed; the total is counted once for an erasure, and again for
// the next one; once none is stored, nothing shows.
TEST_F(ErasureProgressTest, FollowsTheErasureAndSaysItAsTheSheetDoes) {
    ErasureJob job{.kind = ErasureJob::Kind::range, .from = 150, .to = 450, .position = 150};
    store(ErasureJob::Kind::range, job);
    ErasureProgressModel model(*database);
    EXPECT_EQ(model.text(), "");
    model.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.progress() == Progress{0, 3}; }));

    // A step took two; the rows it removed are gone from the scope, not from the total.
    job.position = 350;
    job.removed = 2;
    store(ErasureJob::Kind::range, job);
    database->writer().write([](db::Connection& c) {
        db::execute(c, "DELETE FROM activity_segment WHERE id IN ('s200', 's300')");
    });
    EXPECT_TRUE(reads(model, Progress{2, 3}));
    EXPECT_EQ(model.text(), "Deleted 2 of 3 segments…");

    store(ErasureJob::Kind::range,
          ErasureJob{.kind = ErasureJob::Kind::range, .from = 450, .to = 600, .position = 450});
    EXPECT_TRUE(reads(model, Progress{0, 1}));

    store(ErasureJob::Kind::range, std::nullopt);
    EXPECT_TRUE(reads(model, std::nullopt));
    EXPECT_EQ(model.text(), "");
}

}  // namespace
}  // namespace kelto
