/*
 * Checks `SyncWriter` through `AppDatabase::write`. A save stamps the local device ID on a record
 * without one, keeps another device's ID, and gives each save a later HLC. Every save, even an
 * unchanged one, gets an unpushed upsert entry in `change_log`. Deleting keeps a tombstone row
 * with no context and logs a `delete_` entry.
 */
#include <gtest/gtest.h>

#include "core/ignore_rule.h"
#include "db/records.h"
#include "storage_test_support.h"

namespace kelto {
namespace {

using testing::memoryDatabase;
using testing::segment;

// Entries in the order they were written.
std::vector<ChangeLogEntry> changeLog(AppDatabase& database) {
    return database.pool().read([](db::Connection& db) {
        return db::fetchAll<ChangeLogEntry>(db, "SELECT * FROM change_log ORDER BY seq");
    });
}

// With no SQL, `fetchAll<R>` returns every row of R's table, tombstones included.
template <class R>
std::vector<R> rows(AppDatabase& database) {
    return database.pool().read([](db::Connection& db) { return db::fetchAll<R>(db); });
}

TEST(SyncWriter, SavesStampTheDeviceAndClockAndLogEverySave) {
    auto database = memoryDatabase();
    auto own = segment("s1", "com.a", 0, 1);
    auto foreign = segment("s2", "com.a", 5, 1);
    foreign.deviceID = "other-device";
    // `write` hands the lambda a `SyncWriter` and returns its tuple, unpacked here.
    auto [first, second, third] = database->write([&](SyncWriter& w) {
        auto a = w.save(own);
        // Saving the already stamped `a` again still takes a new HLC and a new log entry.
        auto b = w.save(a);  // unchanged: still logged
        auto c = w.save(foreign);
        return std::tuple(a, b, c);
    });

    EXPECT_EQ(first.deviceID, database->localDevice().id);
    EXPECT_EQ(third.deviceID, "other-device");
    EXPECT_LT(first.updatedHLC, second.updatedHLC);
    EXPECT_LT(second.updatedHLC, third.updatedHLC);
    // The second save replaced the first row under id "s1", so two rows remain.
    EXPECT_EQ(rows<ActivitySegment>(*database), (std::vector<ActivitySegment>{second, third}));

    auto log = changeLog(*database);
    ASSERT_EQ(log.size(), 3u);
    // Lines up each log entry with the save that wrote it.
    const ActivitySegment* saved[] = {&first, &second, &third};
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].tableName, "activity_segment");
        EXPECT_EQ(log[i].recordID, saved[i]->id);
        EXPECT_EQ(log[i].hlc, saved[i]->updatedHLC);
        EXPECT_EQ(log[i].op, ChangeLogEntry::Operation::upsert);
        EXPECT_FALSE(log[i].pushed);
    }
    EXPECT_LT(*log[0].seq, *log[1].seq);
}

TEST(SyncWriter, DeletingWritesATombstoneWithoutContent) {
    auto database = memoryDatabase();
    auto s = segment("s1", "com.a", 0, 60);
    s.contextRoot = "~/Code";
    s.projectID = "p";
    s.manualProjectID = "m";
    IgnoreRule rule;
    rule.id = "r";
    rule.kind = IgnoreKind::domain;
    rule.value = "news.example";
    auto [tombstone, deletedRule] = database->write([&](SyncWriter& w) {
        // Saves first so that a stored row exists, then turns it into the returned tombstone.
        auto deletedSegment = w.deleteRecord(w.save(s));
        return std::tuple(deletedSegment, w.deleteRecord(w.save(rule)));
    });

    auto stored = rows<ActivitySegment>(*database);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], tombstone);
    EXPECT_TRUE(tombstone.deleted);
    // Every context field of the tombstone is empty.
    EXPECT_FALSE(tombstone.contextType || tombstone.contextValue || tombstone.contextDomain ||
                 tombstone.contextRoot || tombstone.windowTitle);
    // The app, end time and both project IDs survive the delete.
    EXPECT_EQ(tombstone.appID, "com.a");
    EXPECT_EQ(tombstone.endedAt, s.endedAt);
    EXPECT_EQ(tombstone.projectID, "p");
    EXPECT_EQ(tombstone.manualProjectID, "m");

    auto storedRule = rows<IgnoreRule>(*database);
    ASSERT_EQ(storedRule.size(), 1u);
    EXPECT_EQ(storedRule[0].value, "news.example");
    EXPECT_TRUE(storedRule[0].deleted);

    auto log = changeLog(*database);
    // Four entries: save, delete of the segment, save, delete of the rule.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].op, ChangeLogEntry::Operation::delete_);
    EXPECT_EQ(log[1].hlc, tombstone.updatedHLC);
    EXPECT_EQ(log[3].tableName, "ignore_rule");
    EXPECT_EQ(log[3].op, ChangeLogEntry::Operation::delete_);
}

}  // namespace
}  // namespace kelto
