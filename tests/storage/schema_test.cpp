/*
 * Checks the database schema and its migrations. A fresh database's `sqlite_master` is dumped and
 * compared with a stored text file. A database made by "v1" alone is migrated to check the rollup
 * backfill, that it runs once, how it handles a segment without a day, and the plan of the
 * reports' interval read. The last test checks the generated `duration` column and that
 * `change_log` never hands out a sequence number twice. `versionOneDatabase` builds the "v1" state
 * that the migration tests start from.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "db/records.h"
#include "storage/change_log_entry.h"
#include "storage/schema.h"
#include "storage/segment_overlap.h"
#include "storage_test_support.h"
#include "support/log_capture.h"

namespace kelto {
namespace {

using testing::memoryDatabase;
using testing::readOne;
using testing::segment;

// Writes one line per schema object with type, name, table and SQL joined by "|", and NULL for a
// missing SQL. Ordering by rowid follows creation order, so a change in the order objects are
// created also changes the dump.
std::string schemaDump(db::Pool& pool) {
    return pool.read([](db::Connection& db) {
        std::string out;
        auto st =
            db::prepare(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid");
        while (st.executeStep()) {
            for (int i = 0; i < 4; ++i) {
                if (i > 0) out += "|";
                out += st.getColumn(i).isNull() ? "NULL" : st.getColumn(i).getString();
            }
            out += "\n";
        }
        return out;
    });
}

TEST(Schema, AFreshDatabaseHasExactlyTheExpectedSchema) {
    auto database = memoryDatabase();
    // The expected dump is kept as a file under the test data folder, so any schema change must
    // update that file too.
    std::ifstream file(std::string(KELTO_STORAGE_TEST_DATA) + "/expected_schema.txt");
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(schemaDump(database->pool()), expected.str());
}

// A database on which only "v1" ran, holding segments recorded before the rollups existed.
std::unique_ptr<db::Pool> versionOneDatabase() {
    auto pool = db::Pool::inMemory();
    // Only "v1" is registered, so every later migration is still pending when the test runs the
    // full migrator.
    db::Migrator().registerMigration("v1", Schema::createInitialSchema).migrate(*pool);
    pool->write([](db::Connection& db) {
        // Both segments start on the second day after the epoch (86400 + 100 and 86400 + 200) with
        // offset 0, lasting 60 and 30 seconds, so their rollup is 1970-01-02 with 90 seconds.
        auto a = segment("s1", "com.a", 86400 + 100, 60);
        a.deviceID = "d";
        auto b = segment("s2", "com.a", 86400 + 200, 30);
        b.deviceID = "d";
        db::insert(db, a);
        db::insert(db, b);
    });
    return pool;
}

TEST(Schema, TheBackfillFillsRollupsOfAVersionOneDatabaseAndRunsOnlyOnce) {
    auto pool = versionOneDatabase();
    // The full migrator applies every migration after "v1", the backfill among them.
    Schema::migrator().migrate(*pool);
    auto rollups = [&] {
        return pool->read([](db::Connection& db) {
            return db::fetchAll<std::string>(
                db, "SELECT day || ' ' || app_id || ' ' || seconds FROM daily_rollup");
        });
    };
    // 60 + 30 seconds of com.a on 1970-01-02 give a single row of 90.0.
    EXPECT_EQ(rollups(), std::vector<std::string>{"1970-01-02 com.a 90.0"});

    // With both recorded, nothing runs again: a hand-made row survives.
    pool->write([](db::Connection& db) {
        db.exec("INSERT INTO daily_rollup VALUES ('2000-01-01', 'd', 'x', NULL, 1)");
    });
    Schema::migrator().migrate(*pool);
    EXPECT_EQ(rollups().size(), 2u);
    pool->read([](db::Connection& db) {
        // The six identifiers here are exactly those the first migrate recorded, so the second
        // migrate added none.
        EXPECT_EQ(db::Migrator::appliedIdentifiers(db),
                  (std::vector<std::string>{"v1", "v2-backfill-rollups", "v3-segment-interval-index",
                                            "v4-activity-search-index", "v5-activity-search-tails",
                                            "v6-rule-walk-undecidable"}));
    });
}

// An offset no calendar reaches gives no day: that segment is left out, and the database opens.
TEST(Schema, TheBackfillSkipsAndLogsASegmentWithoutADay) {
    auto pool = versionOneDatabase();
    pool->write([](db::Connection& db) {
        // A tz offset of 2^40 seconds (some tens of thousands of years) pushes the local day
        // beyond any calendar.
        auto far = segment("far", "com.b", 86400 + 300, 10, std::int64_t{1} << 40);
        far.deviceID = "d";
        db::insert(db, far);
    });
    // Collects the lines of the "database" log while the capture lives, so the skipped segment's
    // entry can be counted.
    kelto::testing::LogCapture log("database");
    ASSERT_NO_THROW(Schema::migrator().migrate(*pool));
    pool->read([](db::Connection& db) {
        EXPECT_EQ(db::fetchAll<std::string>(
                      db, "SELECT day || ' ' || app_id || ' ' || seconds FROM daily_rollup"),
                  std::vector<std::string>{"1970-01-02 com.a 90.0"});
        // The backfill is still recorded as applied, so the far segment does not make later opens
        // run it again.
        EXPECT_EQ(db::Migrator::appliedIdentifiers(db),
                  (std::vector<std::string>{"v1", "v2-backfill-rollups", "v3-segment-interval-index",
                                            "v4-activity-search-index", "v5-activity-search-tails",
                                            "v6-rule-walk-undecidable"}));
    });
    EXPECT_EQ(log.occurrences("far"), 1);
}

// The reports' interval read (the columns and condition of ReportQueries::statSegmentTable)
// walks the covering index alone, on a new database and on one migrated from "v1".
TEST(Schema, TheReportsIntervalReadIsAnsweredFromTheCoveringIndex) {
    // Prepares EXPLAIN QUERY PLAN over the reports' query, bound with the overlap arguments of the
    // interval from 0 to 1 second. Column 3 of each plan row holds its detail text, one line per
    // step.
    auto plan = [](db::Pool& pool) {
        return pool.read([](db::Connection& db) {
            auto st =
                db::prepare(db,
                            "EXPLAIN QUERY PLAN\n"
                            "SELECT s.app_id, s.project_id, s.started_at, s.ended_at\n"
                            "FROM activity_segment s\nWHERE " +
                                std::string(SegmentOverlap::condition) + "\nORDER BY s.started_at",
                            SegmentOverlap::arguments(DateInterval{dateFromSecondsSince1970(0),
                                                                   dateFromSecondsSince1970(1)}));
            std::string out;
            while (st.executeStep()) out += st.getColumn(3).getString() + "\n";
            return out;
        });
    };
    auto fresh = memoryDatabase();
    // A single SEARCH step on the covering index means no table lookup and no separate sort step
    // for ORDER BY.
    EXPECT_EQ(plan(fresh->pool()),
              "SEARCH s USING COVERING INDEX idx_segment_interval (started_at>? AND "
              "started_at<?)\n");
    auto migrated = versionOneDatabase();
    Schema::migrator().migrate(*migrated);
    // The migrated database must reach the same plan, so the index created by migration matches
    // the fresh schema.
    EXPECT_EQ(plan(*migrated), plan(fresh->pool()));
}

TEST(Schema, DurationIsGeneratedAndChangeLogSequenceNumbersAreNeverReused) {
    auto database = memoryDatabase();
    database->writer().write([](db::Connection& db) {
        // The segment runs from 10 to 15; raising `ended_at` to 30 must make the generated
        // duration 30 - 10 = 20.
        db::insert(db, segment("s", "com.a", 10, 5));
        db.exec("UPDATE activity_segment SET ended_at = 30");
        // `seq` is left empty so the database assigns it.
        ChangeLogEntry entry{std::nullopt, "app", "a", "h", ChangeLogEntry::Operation::upsert,
                             false};
        db::insert(db, entry);
        db::insert(db, entry);
        // Deleting the highest number, 2, is the case where a plain rowid would hand 2 out again;
        // the next insert must get 3.
        db.exec("DELETE FROM change_log WHERE seq = 2");
        db::insert(db, entry);
    });
    EXPECT_EQ(readOne<double>(*database, "SELECT duration FROM activity_segment"), 20.0);
    auto entries = database->pool().read([](db::Connection& db) {
        return db::fetchAll<ChangeLogEntry>(db, "SELECT * FROM change_log ORDER BY seq");
    });
    ASSERT_EQ(entries.size(), 2u);
    // The remaining entries are 1 and 3, and the second is 3.
    EXPECT_EQ(entries[1].seq, 3);
    EXPECT_EQ(entries[1].op, ChangeLogEntry::Operation::upsert);
}

}  // namespace
}  // namespace kelto
