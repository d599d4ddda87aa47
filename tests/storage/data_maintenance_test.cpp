#include <gtest/gtest.h>

#include <sqlite3.h>

#include "support/outside_edit.h"

#include <chrono>
#include <climits>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <stop_token>
#include <thread>

#include "activity_fixture.h"
#include "storage/activity_search_index.h"
#include "storage/data_maintenance.h"
#include "storage/kept_erasures.h"
#include "storage/local_settings.h"
#include "support/log_capture.h"

namespace kelto {
namespace {

using testing::FileDatabase;
using testing::Inbox;
using testing::segment;

constexpr double kDay = 86400;
// 2024-03-10 00:00 UTC.
constexpr double kMarch10 = 1710028800;

DateInterval interval(double start, double end) {
    return {dateFromSecondsSince1970(start), dateFromSecondsSince1970(end)};
}

class DataMaintenanceTest : public ::testing::Test {
protected:
    // Saves through the sync writer, so every segment has its change-log row.
    void save(std::vector<ActivitySegment> segments) {
        database->write([&](SyncWriter& w) {
            std::set<std::string> days;
            for (const auto& s : segments) {
                w.save(s);
                days.insert(s.dayKey());
            }
            Rollups::rebuild(days, w.db);
        });
    }
    void addSyncServer() {
        database.exec("INSERT INTO sync_state (server_id, server_url) VALUES ('s', 'https://x')");
    }
    std::vector<std::string> ids() {
        return database.fetch<std::string>("SELECT id FROM activity_segment ORDER BY id");
    }
    std::vector<std::string> rollups() {
        return database.fetch<std::string>(
            "SELECT day || ' ' || app_id || ' ' || seconds FROM daily_rollup ORDER BY day, app_id");
    }
    std::int64_t automerge() {
        return database.count("SELECT v FROM segment_search_config WHERE k = 'automerge'");
    }
    std::int64_t freePages() { return database.count("PRAGMA freelist_count"); }
    // Whether the database file's bytes hold the text anywhere, free pages included.
    bool fileHolds(const std::string& text) {
        std::ifstream in(database.file(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        return bytes.find(text) != std::string::npos;
    }
    // Leaves free pages in the file and frames in the write-ahead log.
    void leaveFreePages() {
        std::vector<ActivitySegment> filler;
        for (int i = 0; i < 300; ++i) {
            auto s = segment("filler" + std::to_string(i), "com.filler", 1000 + i, 1);
            s.windowTitle = std::string(500, 'x');
            filler.push_back(s);
        }
        database.insert(filler);
        database.exec("DELETE FROM activity_segment WHERE app_id = 'com.filler'");
        ASSERT_GT(freePages(), 0);
    }

    // Asks `stop` at the first segment a step deletes: the erasure ends after that step.
    void stopAtTheFirstDeletion(std::stop_source& stop) {
        database->writer().write([&](db::Connection& c) {
            sqlite3_create_function(
                c.getHandle(), "stop_deleting", 0, SQLITE_UTF8, &stop,
                +[](sqlite3_context* context, int, sqlite3_value**) {
                    static_cast<std::stop_source*>(sqlite3_user_data(context))->request_stop();
                    sqlite3_result_null(context);
                },
                nullptr, nullptr);
        });
        database.exec(
            "CREATE TRIGGER stop_now AFTER DELETE ON activity_segment BEGIN SELECT "
            "stop_deleting(); END");
    }

    // Runs `hook` in each step's write of a user's erasure, where the step stores where it
    // stands (the last one clears it).
    void onEachStep(std::function<void()>& hook) {
        database->writer().write([&](db::Connection& c) {
            sqlite3_create_function(
                c.getHandle(), "erasure_step", 0, SQLITE_UTF8, &hook,
                +[](sqlite3_context* context, int, sqlite3_value**) {
                    (*static_cast<std::function<void()>*>(sqlite3_user_data(context)))();
                    sqlite3_result_null(context);
                },
                nullptr, nullptr);
        });
        for (const char* change : {"UPDATE", "DELETE"}) {
            database.exec(std::string("CREATE TEMP TRIGGER step_") + change + " AFTER " + change +
                          " ON setting WHEN old.key = 'maintenance.erasure' BEGIN SELECT "
                          "erasure_step(); END");
        }
    }
    // Six units' worth of segments in a day, and one of the next day stored after them, so that
    // the highest row stays and no step stores its job but the step's own store.
    void saveSixUnitsOfADay() {
        database.exec("DELETE FROM activity_segment");
        std::vector<ActivitySegment> segments;
        for (int i = 0; i < 6 * DataMaintenance::kRowsPerUnit; ++i) {
            segments.push_back(segment("s" + std::to_string(i), "com.a", kMarch10 + i * 10, 5));
        }
        save(segments);
        save({segment("next day", "com.a", kMarch10 + kDay + 60, 5)});
    }
    DataMaintenance::Erasure theDay() {
        return {.interval = interval(kMarch10, kMarch10 + kDay),
                .days = DayRange{"2024-03-10", "2024-03-10"},
                .before = std::nullopt};
    }

    DataMaintenance maintenance() { return DataMaintenance(*database); }
    // Steps of one unit each, and steps that never run out of time.
    static TimeSlice unitSteps() { return {}; }
    static TimeSlice endlessSteps() {
        return {std::chrono::milliseconds(1),
                [] { return std::chrono::steady_clock::time_point(); }};
    }
    std::optional<ErasureJob> pendingErasure() {
        return database.read([](db::Connection& db) {
            return ErasureJobs::load(ErasureJobs::keyOf(ErasureJob::Kind::range), db);
        });
    }

    FileDatabase database;
};

TEST_F(DataMaintenanceTest, DeletingEverythingRemovesSegmentsTheirLogAndAllRollups) {
    auto tomb = segment("tomb", "com.a", kMarch10 + 50, 5);
    auto a = segment("a", "com.a", kMarch10, 10);
    a.windowTitle = "A title found nowhere else";
    save({a, segment("b", "com.b", kMarch10 + kDay, 10), tomb});
    database->write([&](SyncWriter& w) { w.deleteRecord(tomb); });
    database.exec("INSERT INTO daily_rollup VALUES ('2001-01-01', 'dev', 'com.old', NULL, 5)");
    Project project;
    project.id = "p";
    project.name = "P";
    database->write([&](SyncWriter& w) { w.save(project); });
    leaveFreePages();
    database->truncateWAL();
    ASSERT_TRUE(fileHolds(*a.windowTitle));

    EXPECT_EQ(maintenance().deleteActivity(std::nullopt), 2);
    EXPECT_TRUE(ids().empty());
    EXPECT_TRUE(rollups().empty());
    EXPECT_EQ(database.fetch<std::string>("SELECT table_name FROM change_log"),
              std::vector<std::string>{"project"});
    // Erased for good without a vacuum, which would hold the writer for seconds.
    EXPECT_FALSE(fileHolds(*a.windowTitle));
    EXPECT_EQ(database.walSize(), 0u);  // checkpointed and truncated
}

// What a walk over the rules keeps of titles it could not decide is derived from them: an
// erasure takes it too, with or without a sync server.
TEST_F(DataMaintenanceTest, AnErasureTakesTheKeysOfTitlesAWalkCouldNotDecide) {
    for (const bool syncServer : {false, true}) {
        SCOPED_TRACE(syncServer ? "a sync server" : "no sync server");
        if (syncServer) addSyncServer();
        save({segment("kept from", "com.a", kMarch10, 60)});
        database.exec("INSERT INTO rule_walk_undecidable VALUES ('(.|.)+x', 42)");
        maintenance().erase({.interval = std::nullopt,
                             .days = std::nullopt,
                             .before = dateFromSecondsSince1970(kMarch10 + kDay)});
        EXPECT_EQ(database.count("SELECT COUNT(*) FROM activity_segment WHERE deleted = 0"), 0);
        EXPECT_EQ(database.count("SELECT COUNT(*) FROM rule_walk_undecidable"), 0);
    }
}

// That list is only a cache: missing or damaged (a hand-edited or broken file, where the
// migration that made it stays recorded), it never stops an erasure. Missing, it is made anew.
TEST_F(DataMaintenanceTest, AMissingOrDamagedListOfUndecidedTitlesStopsNoErasure) {
    struct Case {
        const char* damage;
        const char* after;
    };
    const Case cases[] = {
        {"DROP TABLE rule_walk_undecidable", "table"},
        {"DROP TABLE rule_walk_undecidable; CREATE VIEW rule_walk_undecidable AS SELECT 1 AS x",
         "view"},
    };
    for (const auto& c : cases) {
        for (const bool all : {true, false}) {
            SCOPED_TRACE(std::string(c.damage) + (all ? ", all" : ", before a day"));
            save({segment("erased", "com.a", kMarch10, 60)});
            testing::editFromOutside(database.file(), c.damage);
            if (all) {
                EXPECT_EQ(maintenance().deleteActivity(std::nullopt), 1);
            } else {
                maintenance().erase({.interval = std::nullopt,
                                     .days = std::nullopt,
                                     .before = dateFromSecondsSince1970(kMarch10 + kDay)});
            }
            EXPECT_EQ(database.count("SELECT COUNT(*) FROM activity_segment WHERE deleted = 0"), 0);
            EXPECT_EQ(database.fetch<std::string>(
                          "SELECT type FROM sqlite_master WHERE name = 'rule_walk_undecidable'"),
                      std::vector<std::string>{c.after});
            testing::editFromOutside(database.file(), "DROP " + std::string(c.after) +
                                                          " rule_walk_undecidable; CREATE TABLE "
                                                          "rule_walk_undecidable (x)");
        }
    }
}

TEST_F(DataMaintenanceTest, DeletingAnIntervalTakesSegmentsThatStartedInIt) {
    const double start = kMarch10 + 10 * 3600;
    save({segment("before", "com.a", start - 600, 1200),  // runs into the interval: stays
          segment("first", "com.a", start, 60), segment("inside", "com.b", start + 100, 60),
          segment("end", "com.a", start + 3600, 60),  // starts at the end: stays
          segment("other day", "com.c", kMarch10 + 2 * kDay, 30)});
    database.exec("UPDATE daily_rollup SET seconds = 999 WHERE day = '2024-03-12'");

    EXPECT_EQ(maintenance().deleteActivity(interval(start, start + 3600)), 2);
    EXPECT_EQ(ids(), (std::vector<std::string>{"before", "end", "other day"}));
    EXPECT_EQ(rollups(),
              (std::vector<std::string>{"2024-03-10 com.a 1260.0", "2024-03-12 com.c 999.0"}));
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM change_log"), 3);
    // A start after the end deletes nothing.
    EXPECT_EQ(maintenance().deleteActivity(interval(start + 3600, start - kDay)), 0);
    EXPECT_EQ(ids().size(), 3u);
}

TEST_F(DataMaintenanceTest, NothingToDeleteMeansNoVacuumAndNoCheckpoint) {
    save({segment("a", "com.a", kMarch10, 10)});
    leaveFreePages();
    const auto free = freePages();
    const auto wal = database.walSize();
    EXPECT_EQ(maintenance().deleteActivity(interval(kMarch10 + 100, kMarch10 + 200)), 0);
    EXPECT_EQ(freePages(), free);
    // Not truncated: the log only grew by the record of the erasure.
    EXPECT_GE(database.walSize(), wal);
    EXPECT_GT(wal, 0u);
}

// The failed step leaves its rows; the erasure stays to be gone on with, its totals hidden.
TEST_F(DataMaintenanceTest, AFailingHardDeletionKeepsTheRowsOfItsStep) {
    save({segment("a", "com.a", kMarch10, 10), segment("b", "com.a", kMarch10 + 20, 10)});
    database.exec(
        "CREATE TRIGGER refuse BEFORE DELETE ON activity_segment WHEN OLD.id = 'b' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(maintenance().deleteActivity(std::nullopt), SQLite::Exception);
    EXPECT_EQ(ids().size(), 2u);
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM change_log"), 2);
    EXPECT_TRUE(rollups().empty());
    EXPECT_TRUE(pendingErasure());
    EXPECT_EQ(automerge(), ActivitySearchIndex::kAutomerge);
}

TEST_F(DataMaintenanceTest, WithASyncServerDeletionsBecomeTombstonesInBatches) {
    std::vector<ActivitySegment> segments;
    for (int i = 0; i < 1200; ++i) {
        segments.push_back(
            segment("s" + std::to_string(1000 + i), "com.a", kMarch10 + (i % 3) * kDay + i, 1));
    }
    save(segments);
    addSyncServer();
    // The third batch fails: the first two stay committed, with their rollups.
    database.exec(
        "CREATE TRIGGER third BEFORE UPDATE OF deleted ON activity_segment WHEN NEW.deleted = 1 "
        "AND (SELECT COUNT(*) FROM activity_segment WHERE deleted = 1) >= 1000 "
        "BEGIN SELECT RAISE(ABORT, 'third batch'); END");
    EXPECT_THROW(maintenance().deleteActivity(std::nullopt), SQLite::Exception);
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM activity_segment WHERE deleted = 1"), 1000);
    EXPECT_EQ(database.count("SELECT CAST(SUM(seconds) AS INTEGER) FROM daily_rollup"), 200);

    database.exec("DROP TRIGGER third");
    EXPECT_EQ(maintenance().deleteActivity(std::nullopt), 200);
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM activity_segment WHERE deleted = 1"), 1200);
    EXPECT_EQ(
        database.count("SELECT COUNT(*) FROM activity_segment WHERE context_value IS NOT NULL "
                       "OR window_title IS NOT NULL OR context_type IS NOT NULL"),
        0);
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM change_log WHERE op = 'delete'"), 1200);
    EXPECT_TRUE(rollups().empty());

    // Retention and purging leave a synced database alone.
    EXPECT_EQ(maintenance().applyRetention(1, dateFromSecondsSince1970(kMarch10 + 30 * kDay),
                                           Calendar("UTC")),
              0);
    maintenance().purgeTombstones();
    EXPECT_EQ(ids().size(), 1200u);
}

// With a sync server, Delete All takes every row stored when it was asked, whatever its times,
// as without one.
TEST_F(DataMaintenanceTest, WithASyncServerDeletingEverythingTakesRowsAtAnyTime) {
    save({segment("plain", "com.a", kMarch10, 60),
          segment("ahead", "com.a", kMarch10 + 30 * kDay, 60)});
    database.exec(
        "INSERT INTO activity_segment (id, app_id, started_at, ended_at, tz_offset, device_id, "
        "created_at, updated_hlc) VALUES ('positive infinity', 'com.a', 9e999, 9e999, 0, 'dev', "
        "0, 'h'), ('negative infinity', 'com.a', -9e999, 0, 0, 'dev', 0, 'h')");
    addSyncServer();
    EXPECT_EQ(maintenance().erase({.interval = std::nullopt,
                                   .days = std::nullopt,
                                   .before = dateFromSecondsSince1970(kMarch10 + 3600)}),
              (DataMaintenance::Erased{4, true}));
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM activity_segment WHERE deleted = 0"), 0);
}

TEST_F(DataMaintenanceTest, RetentionCountsCalendarDaysAcrossAClockChange) {
    // Berlin, 15:00 on 9 April 2024, the 100th day: 90 days back is midnight starting 10 January,
    // 23:00 UTC on the 9th. Clocks went forward on 31 March in between.
    const Calendar berlin("Europe/Berlin");
    const Date now = berlin.date(2024, 4, 9, 15);
    const double cutoff = secondsSince1970(berlin.date(2024, 1, 10));
    ASSERT_EQ(cutoff, 1704841200);
    save({segment("old", "com.a", cutoff - 30 * kDay, 60),
          segment("just before", "com.a", cutoff - 1800, 60, 3600),
          segment("at the cut", "com.a", cutoff, 60, 3600)});
    const auto rollupsBefore = rollups();

    // What a shorter retention would remove is counted first, for the user to confirm.
    EXPECT_EQ(maintenance().countBeyondRetention(90, now, berlin), 2);
    EXPECT_EQ(maintenance().applyRetention(90, now, berlin), 2);
    EXPECT_EQ(ids(), std::vector<std::string>{"at the cut"});
    EXPECT_EQ(rollups(), rollupsBefore);
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM change_log"), 1);
}

TEST_F(DataMaintenanceTest, RetentionKeepsEverythingForDaysItCannotUse) {
    save({segment("a", "com.a", 0, 60), segment("b", "com.a", kMarch10, 60)});
    const Date now = dateFromSecondsSince1970(kMarch10 + 100 * kDay);
    for (std::int64_t days :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{INT_MIN}, std::int64_t{100000},
          std::int64_t{INT_MAX}, std::int64_t{INT_MAX} + 1, std::int64_t{INT64_MAX}}) {
        EXPECT_EQ(maintenance().countBeyondRetention(days, now, Calendar("UTC")), 0) << days;
        EXPECT_EQ(maintenance().applyRetention(days, now, Calendar("UTC")), 0) << days;
        EXPECT_EQ(ids().size(), 2u) << days;
    }
    EXPECT_EQ(maintenance().applyRetention(10000, now, Calendar("UTC")), 1);
}

// Retention and the purge reach back to the start of all time: a row that starts at minus
// infinity (a clock gone wrong, a damaged import) is older than any cut-off, and goes with it.
TEST_F(DataMaintenanceTest, RetentionAndThePurgeTakeARowStartingAtMinusInfinity) {
    auto row = [&](const std::string& id, const std::string& start, int deleted) {
        database.exec(
            "INSERT INTO activity_segment (id, app_id, started_at, ended_at, tz_offset, "
            "device_id, created_at, updated_hlc, deleted) VALUES ('" +
            id + "', 'com.a', " + start + ", " + std::to_string(kMarch10) + ", 0, 'dev', 0, 'h', " +
            std::to_string(deleted) + ")");
    };
    row("minus infinity", "-9e999", 0);
    row("the lowest", "-1.7976931348623157e308", 0);
    row("recent", std::to_string(kMarch10), 0);
    EXPECT_EQ(maintenance().countBeyondRetention(30, dateFromSecondsSince1970(kMarch10 + 10 * kDay),
                                                 Calendar("UTC")),
              2);
    EXPECT_EQ(maintenance().applyRetention(30, dateFromSecondsSince1970(kMarch10 + 10 * kDay),
                                           Calendar("UTC")),
              2);
    EXPECT_EQ(ids(), std::vector<std::string>{"recent"});

    row("tombstone at minus infinity", "-9e999", 1);
    maintenance().purgeTombstones();
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM activity_segment"), 1);
}

TEST_F(DataMaintenanceTest, PurgeRemovesOnlyTombstonesAndTheirLog) {
    auto tomb = segment("tomb", "com.a", kMarch10, 5);
    save({segment("live", "com.a", kMarch10 + 10, 5), tomb});
    database->write([&](SyncWriter& w) { w.deleteRecord(tomb); });
    maintenance().purgeTombstones();
    EXPECT_EQ(ids(), std::vector<std::string>{"live"});
    EXPECT_EQ(database.fetch<std::string>("SELECT record_id FROM change_log"),
              std::vector<std::string>{"live"});
}

// The engine may still hold a deleted segment open; once its row is gone, the database
// remembers it so that the recorder does not insert it again.
TEST_F(DataMaintenanceTest, RemovedRecentSegmentsAreRemembered) {
    const double now = secondsSince1970(currentDate());
    auto purged = segment("purged", "com.a", now - 500, 5);
    save({segment("open", "com.a", now - 120, 100), segment("old", "com.a", now - 2 * kDay, 5),
          purged, segment("kept", "com.a", now - 50, 5)});
    database->write([&](SyncWriter& w) { w.deleteRecord(purged); });
    auto& deleted = database->deletedSegments();

    maintenance().purgeTombstones();
    EXPECT_TRUE(deleted.contains("purged"));
    EXPECT_EQ(maintenance().deleteActivity(interval(now - 3 * kDay, now - 60)), 2);
    EXPECT_TRUE(deleted.contains("open"));
    EXPECT_FALSE(deleted.contains("old"));  // too old to be open
    EXPECT_FALSE(deleted.contains("kept"));
}

// A step of several units remembers the open segments of each, not only of its last.
TEST_F(DataMaintenanceTest, AStepOfSeveralUnitsRemembersTheOpenSegmentsOfEach) {
    const double now = secondsSince1970(currentDate());
    std::vector<ActivitySegment> segments{segment("open", "com.a", now - 7200, 7000)};
    for (int i = 0; i < DataMaintenance::kRowsPerUnit; ++i) {
        segments.push_back(segment("s" + std::to_string(i), "com.a", now - 3600 + i, 1));
    }
    save(segments);
    EXPECT_EQ(DataMaintenance(*database, {}, endlessSteps()).deleteActivity(std::nullopt),
              DataMaintenance::kRowsPerUnit + 1);
    EXPECT_TRUE(database->deletedSegments().contains("open"));
}

TEST_F(DataMaintenanceTest, TombstonedRecentSegmentsAreRememberedToo) {
    const double now = secondsSince1970(currentDate());
    save({segment("open", "com.a", now - 120, 100)});
    addSyncServer();
    EXPECT_EQ(maintenance().deleteActivity(std::nullopt), 1);
    EXPECT_TRUE(database->deletedSegments().contains("open"));
}

TEST(DeletedSegments, ForgetsWhatCanNoLongerBeOpen) {
    DeletedSegments deleted;
    const auto at = dateFromSecondsSince1970;
    deleted.add({{"a", at(100000)}, {"ancient", at(0)}}, at(100000 + 100));
    EXPECT_TRUE(deleted.contains("a"));
    EXPECT_FALSE(deleted.contains("ancient"));
    deleted.add({{"b", at(180000)}}, at(100000 + DeletedSegments::kLongestSegment));
    EXPECT_FALSE(deleted.contains("a"));
    EXPECT_TRUE(deleted.contains("b"));
    EXPECT_EQ(deleted.size(), 1u);
}

TEST_F(DataMaintenanceTest, AnObserverSeesTheDeletion) {
    save({segment("a", "com.a", kMarch10, 10), segment("b", "com.a", kMarch10 + 20, 10)});
    Inbox inbox;
    std::vector<std::int64_t> counts;
    std::vector<std::string> errors;
    auto observation = database->observe(
        [](db::Connection& db) {
            return *db::fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM activity_segment");
        },
        inbox.executor(), [&](const std::int64_t& n) { counts.push_back(n); },
        [&](const std::string& e) { errors.push_back(e); });
    inbox.runUntil([&] { return counts.size() == 1; });
    EXPECT_EQ(maintenance().deleteActivity(std::nullopt), 2);
    inbox.runUntil([&] { return counts.back() == 0; });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(database.walSize(), 0u);
}

// Deleting days takes their totals also where retention removed the segments and kept them.
TEST_F(DataMaintenanceTest, ErasingDaysTakesTheirTotalsAlsoWithoutSegments) {
    save({segment("older", "com.b", kMarch10 - kDay, 60), segment("old", "com.a", kMarch10, 60),
          segment("kept", "com.a", kMarch10 + 2 * kDay, 60)});
    ASSERT_EQ(maintenance().applyRetention(1, dateFromSecondsSince1970(kMarch10 + 2 * kDay + 3600),
                                           Calendar("UTC")),
              2);
    ASSERT_EQ(rollups().size(), 3u);

    EXPECT_EQ(maintenance()
                  .erase({.interval = interval(kMarch10, kMarch10 + kDay),
                          .days = DayRange{"2024-03-10", "2024-03-10"},
                          .before = std::nullopt})
                  .count,
              0);
    EXPECT_EQ(rollups(),
              (std::vector<std::string>{"2024-03-09 com.b 60.0", "2024-03-12 com.a 60.0"}));
}

// What is stored after the user asked is new, whatever its time: a clock stepped back puts it
// inside the scope's time, and it stays, with the total of its day, while every other total goes.
TEST_F(DataMaintenanceTest, WhatIsStoredAfterTheUserAskedStaysWhateverTheClockSays) {
    struct Case {
        const char* name;
        std::optional<DateInterval> interval;
        std::optional<DayRange> days;
        std::vector<std::string> totals;
    };
    const std::vector<Case> cases{
        {"everything", std::nullopt, std::nullopt, {"2024-03-10 com.a 10.0"}},
        {"a day",
         interval(kMarch10, kMarch10 + kDay),
         DayRange{"2024-03-10", "2024-03-10"},
         {"2001-01-01 com.old 5.0", "2024-03-10 com.a 10.0"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database.exec("DELETE FROM activity_segment");
        database.exec("DELETE FROM daily_rollup");
        save({segment("asked about", "com.a", kMarch10 + 100, 10)});
        database.exec("INSERT INTO daily_rollup VALUES ('2001-01-01', 'dev', 'com.old', NULL, 5)");
        // Stopped before its first step, as by a quit right after the user asked.
        std::stop_source quit;
        quit.request_stop();
        const auto asked = DataMaintenance(*database, quit.get_token())
                               .erase({.interval = c.interval,
                                       .days = c.days,
                                       .before = dateFromSecondsSince1970(kMarch10 + 200)});
        ASSERT_FALSE(asked.finished);
        // Recorded after the clock went back by an hour.
        save({segment("new", "com.a", kMarch10 + 150, 10)});

        EXPECT_EQ(maintenance().resumeUnfinished(), (DataMaintenance::Erased{1, true}));
        EXPECT_EQ(ids(), std::vector<std::string>{"new"});
        EXPECT_EQ(rollups(), c.totals);
    }
}

// SQLite gives a new row the rowid after the highest one. Where the newest row by rowid started
// first (a clock stepped back, a journal saved late), a step removes it early on: a row recorded
// after that gets its rowid, and is still not taken, nor is a row the user asked about kept.
TEST_F(DataMaintenanceTest, ARowRecordedDuringAnErasureIsNeverTakenForOneOfItsScope) {
    struct Case {
        const char* name;
        std::optional<DateInterval> interval;
    };
    const std::vector<Case> cases{{"a range", interval(kMarch10, kMarch10 + 2 * kDay)},
                                  {"everything", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database.exec("DELETE FROM activity_segment");
        std::vector<ActivitySegment> segments;
        for (int i = 0; i < 1200; ++i) {
            segments.push_back(
                segment("s" + std::to_string(1000 + i), "com.a", kMarch10 + 3600 + i * 60, 5));
        }
        // The newest row started first.
        segments.push_back(segment("first", "com.a", kMarch10, 5));
        save(segments);
        std::stop_source stop;
        stopAtTheFirstDeletion(stop);
        const auto asked =
            DataMaintenance(*database, stop.get_token(), unitSteps())
                .erase({.interval = c.interval, .days = std::nullopt, .before = std::nullopt});
        database.exec("DROP TRIGGER stop_now");
        ASSERT_FALSE(asked.finished);
        // Everything taken: the program's own rows.
        ASSERT_EQ(database.count("SELECT COUNT(*) FROM activity_segment WHERE id = 'first'"),
                  c.interval ? 0 : 1);

        save({segment("recorded since", "com.b", kMarch10 + kDay, 60)});
        EXPECT_EQ(maintenance().resumeUnfinished(), (DataMaintenance::Erased{1201, true}));
        EXPECT_EQ(ids(), std::vector<std::string>{"recorded since"});
    }
}

// Retention removes the newest row while the user's erasure waits for the next start: a row
// recorded then stays too.
TEST_F(DataMaintenanceTest, RetentionLeavesAWaitingErasureOnlyTheRowsOfItsAsk) {
    save({segment("a", "com.a", kMarch10 + 10 * kDay, 60),
          segment("b", "com.a", kMarch10 + 11 * kDay, 60),
          segment("old", "com.a", kMarch10, 60)});
    std::stop_source quit;
    quit.request_stop();
    ASSERT_FALSE(DataMaintenance(*database, quit.get_token())
                     .erase({.interval = std::nullopt, .days = std::nullopt, .before = std::nullopt})
                     .finished);
    ASSERT_EQ(maintenance().applyRetention(5, dateFromSecondsSince1970(kMarch10 + 11 * kDay),
                                           Calendar("UTC")),
              1);

    save({segment("recorded since", "com.b", kMarch10 + 12 * kDay, 60)});
    EXPECT_EQ(maintenance().resumeUnfinished(), (DataMaintenance::Erased{2, true}));
    EXPECT_EQ(ids(), std::vector<std::string>{"recorded since"});
}

// The user asks for an erasure, the recorder's next write takes its bound, and another erasure
// removes the newest row before it is stored: a row recorded then gets that row's rowid, and
// stays too.
TEST_F(DataMaintenanceTest, AnErasureNotYetStoredLeavesTheRowsRecordedAfterItsAsk) {
    save({segment("old", "com.a", kMarch10, 60),
          segment("newest", "com.b", kMarch10 + 3 * kDay, 60)});
    auto& deleted = database->deletedSegments();
    const auto held = deleted.held(std::nullopt);
    const std::size_t asked = deleted.erasing(std::nullopt, held);
    database->writer().write(
        [&](db::Connection& db) { deleted.takeLastRows([&] { return highestRow(db); }); });
    ASSERT_EQ(maintenance().deleteActivity(interval(kMarch10 + 3 * kDay, kMarch10 + 4 * kDay)), 1);

    save({segment("recorded since", "com.c", kMarch10 + 3 * kDay, 60)});
    EXPECT_EQ(maintenance().erase({.interval = std::nullopt,
                                   .days = std::nullopt,
                                   .before = dateFromSecondsSince1970(kMarch10 + 4 * kDay),
                                   .held = held,
                                   .asked = asked}),
              (DataMaintenance::Erased{1, true}));
    EXPECT_EQ(ids(), std::vector<std::string>{"recorded since"});
}

// An erasure tried again after it failed past its storing (as another program's lock makes it)
// goes on with the job stored for it, never stores a second one, and counts all it removed.
TEST_F(DataMaintenanceTest, AnErasureTriedAgainGoesOnWithWhatWasStoredForIt) {
    save({segment("a", "com.a", kMarch10, 60), segment("b", "com.a", kMarch10 + 100, 60)});
    auto& deleted = database->deletedSegments();
    const auto held = deleted.held(std::nullopt);
    const DataMaintenance::Erasure erasure{
        .interval = interval(kMarch10, kMarch10 + kDay),
        .days = DayRange{"2024-03-10", "2024-03-10"},
        .before = dateFromSecondsSince1970(kMarch10 + kDay),
        .held = held,
        .asked = deleted.erasing(interval(kMarch10, kMarch10 + kDay), held)};
    database.exec(
        "CREATE TRIGGER refuse BEFORE DELETE ON activity_segment "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(maintenance().erase(erasure), std::exception);
    }
    EXPECT_EQ(database.read([](db::Connection& db) { return ErasureJobs::stored(db); }), 1u);

    database.exec("DROP TRIGGER refuse");
    EXPECT_EQ(maintenance().erase(erasure), (DataMaintenance::Erased{2, true}));
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(database.read([](db::Connection& db) { return ErasureJobs::stored(db); }), 0u);
}

// An erasure kept beside the database as the program quit, before the database could store it
// (another program held it), is run by the next start up to the rows stored when it was asked.
// One kept for another database (deleted and made anew since) erases nothing, and is set aside.
TEST_F(DataMaintenanceTest, AnErasureKeptAsTheProgramQuitIsFinishedByTheNextStartOfItsDatabase) {
    const auto kept = KeptErasures::besideDatabase(database.file());
    for (const bool itsDatabase : {true, false}) {
        SCOPED_TRACE(itsDatabase ? "its database" : "another database");
        database.exec("DELETE FROM activity_segment");
        save({segment("asked about", "com.a", kMarch10, 60)});
        auto& deleted = database->deletedSegments();
        const auto held = deleted.held(std::nullopt);
        maintenance().keepForNextStart({.interval = std::nullopt,
                                        .days = std::nullopt,
                                        .before = dateFromSecondsSince1970(kMarch10 + kDay),
                                        .held = held,
                                        .asked = deleted.erasing(std::nullopt, held)});
        ASSERT_TRUE(std::filesystem::is_regular_file(kept));
        if (!itsDatabase) {
            std::ifstream in(kept);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            const std::string id = database->localDevice().id;
            text.replace(text.find(id), id.size(), "another");
            std::ofstream(kept, std::ios::trunc) << text;
        }

        database.reopen();
        save({segment("recorded since", "com.b", kMarch10 + 100, 60)});
        EXPECT_EQ(maintenance().resumeUnfinished(),
                  itsDatabase ? std::optional(DataMaintenance::Erased{1, true}) : std::nullopt);
        const std::vector<std::string> left =
            itsDatabase ? std::vector<std::string>{"recorded since"}
                        : std::vector<std::string>{"asked about", "recorded since"};
        EXPECT_EQ(ids(), left);
        EXPECT_FALSE(std::filesystem::exists(kept));
    }
    EXPECT_TRUE(std::filesystem::exists(kept.string() + ".other-database"));
}

// Kept also with a sync server, whose next start makes tombstones of it; and kept without a
// bound where the highest row cannot be read (as when another program holds the database even
// from readers): its scope is then what the next start's first write finds.
TEST_F(DataMaintenanceTest, AnErasureIsKeptForTheNextStartWithASyncServerOrNoBoundToRead) {
    struct Case {
        const char* name;
        bool syncServer;
        bool unreadable;
    };
    const auto kept = KeptErasures::besideDatabase(database.file());
    for (const Case c :
         {Case{"no bound to read", false, true}, Case{"a sync server", true, false}}) {
        SCOPED_TRACE(c.name);
        database.exec("DELETE FROM activity_segment");
        if (c.syncServer) addSyncServer();
        save({segment("asked about", "com.a", kMarch10, 60)});
        auto& deleted = database->deletedSegments();
        const auto held = deleted.held(std::nullopt);
        const DataMaintenance::Erasure erasure{.interval = std::nullopt,
                                               .days = std::nullopt,
                                               .before = dateFromSecondsSince1970(kMarch10 + kDay),
                                               .held = held,
                                               .asked = deleted.erasing(std::nullopt, held)};
        // The read fails as it does under such a lock.
        if (c.unreadable) database.exec("ALTER TABLE activity_segment RENAME TO out_of_reach");
        maintenance().keepForNextStart(erasure);
        if (c.unreadable) database.exec("ALTER TABLE out_of_reach RENAME TO activity_segment");
        const auto entries = KeptErasures::load(kept, database->localDevice().id);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].job.lastRow.has_value(), !c.unreadable);

        database.reopen();
        EXPECT_EQ(maintenance().resumeUnfinished(), (DataMaintenance::Erased{1, true}));
        EXPECT_EQ(database.count("SELECT COUNT(*) FROM activity_segment WHERE deleted = 0"), 0);
        EXPECT_FALSE(std::filesystem::exists(kept));
    }
}

// Everything stored when the user asked goes, whatever its times: ahead of the clock, at either
// infinity, or no number; with its search entries and change-log rows.
TEST_F(DataMaintenanceTest, DeletingEverythingTakesRowsAtAnyTime) {
    auto row = [&](const std::string& id, const std::string& start, const std::string& end) {
        database.exec(
            "INSERT INTO activity_segment (id, app_id, started_at, ended_at, tz_offset, "
            "window_title, device_id, created_at, updated_hlc) VALUES ('" +
            id + "', 'com.a', " + start + ", " + end + ", 0, 'needle of " + id +
            "', 'dev', 0, 'h')");
    };
    row("plain", std::to_string(kMarch10), std::to_string(kMarch10 + 60));
    row("ahead", std::to_string(kMarch10 + 30 * kDay), std::to_string(kMarch10 + 30 * kDay + 60));
    row("positive infinity", "9e999", "9e999");
    row("negative infinity", "-9e999", std::to_string(kMarch10));
    row("the largest", "1.7976931348623157e308", "1.7976931348623157e308");
    row("text", "'soon'", "'later'");
    database.exec(
        "INSERT INTO change_log (table_name, record_id, hlc, op) SELECT "
        "'activity_segment', id, 'h', 'insert' FROM activity_segment");
    ASSERT_EQ(ids().size(), 6u);

    EXPECT_EQ(maintenance().erase({.interval = std::nullopt,
                                   .days = std::nullopt,
                                   .before = dateFromSecondsSince1970(kMarch10 + 3600)}),
              (DataMaintenance::Erased{6, true}));
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM segment_search WHERE segment_search MATCH '" +
                             ActivitySearchIndex::trigramQuery("needle") + "'"),
              0);
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM change_log"), 0);
    EXPECT_FALSE(fileHolds("needle of"));
}

// A long deletion commits in steps of a bounded number of segments, stores where it stands with
// each, and a stop asked during one ends it after that step. The next start goes on with it:
// every segment goes, and the count is of all of them.
TEST_F(DataMaintenanceTest, ALongDeletionStoppedBetweenStepsGoesOnAtTheNextStart) {
    std::vector<ActivitySegment> segments;
    for (int i = 0; i < 1200; ++i) {
        segments.push_back(segment("s" + std::to_string(1000 + i), "com.a", kMarch10 + i * 10, 5));
    }
    database.insert(segments);
    std::stop_source stop;
    stopAtTheFirstDeletion(stop);

    const auto stopped = DataMaintenance(*database, stop.get_token(), unitSteps())
                             .erase({.interval = interval(kMarch10, kMarch10 + kDay),
                                     .days = DayRange{"2024-03-10", "2024-03-10"},
                                     .before = std::nullopt});
    EXPECT_EQ(stopped, (DataMaintenance::Erased{DataMaintenance::kRowsPerUnit, false}));
    EXPECT_EQ(ids().size(), 1200u - DataMaintenance::kRowsPerUnit);
    EXPECT_EQ(ids().front(), "s" + std::to_string(1000 + DataMaintenance::kRowsPerUnit));
    // Nothing of the days being erased is shown meanwhile.
    EXPECT_TRUE(rollups().empty());
    EXPECT_TRUE(pendingErasure());
    // The steps' own bounded merges end with them: the index merges at commits again.
    EXPECT_EQ(automerge(), ActivitySearchIndex::kAutomerge);

    database.exec("DROP TRIGGER stop_now");
    database.reopen();
    const auto resumed = maintenance().resumeUnfinished();
    EXPECT_EQ(resumed, (DataMaintenance::Erased{1200, true}));
    EXPECT_TRUE(ids().empty());
    EXPECT_TRUE(rollups().empty());
    EXPECT_FALSE(pendingErasure());
    // The index the stopped step emptied is filled again by the filler of this start, which
    // keeps the merges off until it ends.
    if (auto* filler = database->searchIndexFiller()) {
        EXPECT_TRUE(filler->waitUntilDone());
    }
    EXPECT_EQ(automerge(), ActivitySearchIndex::kAutomerge);
    // Nothing is left to go on with.
    EXPECT_EQ(maintenance().resumeUnfinished(), std::nullopt);
}

// A step takes units until its time is spent: as many as fit when each takes a given time on
// the clock, one when a unit alone spends it, all when time stands still.
TEST_F(DataMaintenanceTest, AnErasuresStepTakesUnitsUntilItsTimeIsSpent) {
    using std::chrono::milliseconds;
    struct Case {
        milliseconds unit;
        int steps;
    };
    int steps = 0;
    std::function<void()> hook = [&] { ++steps; };
    onEachStep(hook);
    for (const Case c : {Case{milliseconds(10), 2}, Case{milliseconds(30), 6},
                         Case{milliseconds(0), 1}}) {
        SCOPED_TRACE(c.unit.count());
        saveSixUnitsOfADay();
        steps = 0;
        const TimeSlice slice{milliseconds(25),
                              [t = std::chrono::steady_clock::time_point(), &c]() mutable {
                                  return t += c.unit;
                              }};
        EXPECT_EQ(DataMaintenance(*database, {}, slice).erase(theDay()),
                  (DataMaintenance::Erased{6 * DataMaintenance::kRowsPerUnit, true}));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(ids(), std::vector<std::string>{"next day"});
        EXPECT_EQ(rollups(), std::vector<std::string>{"2024-03-11 com.a 5.0"});
    }
}

// A kill in the middle of a fill or an erasure leaves the index's merges off in the file, also
// where nothing is left to go on with: the next start turns them back on.
TEST_F(DataMaintenanceTest, TheStartTurnsBackOnTheMergesAKillLeftOff) {
    save({segment("kept", "com.a", kMarch10, 60)});
    database.exec("INSERT INTO segment_search (segment_search, rank) VALUES ('automerge', 0)");
    database.reopen();
    ASSERT_EQ(database->searchIndexFiller(), nullptr);
    EXPECT_EQ(maintenance().resumeUnfinished(), std::nullopt);
    EXPECT_EQ(automerge(), ActivitySearchIndex::kAutomerge);
    EXPECT_EQ(ids(), std::vector<std::string>{"kept"});
}

// Every row of the scope goes, read or not, with its search entry; the count is of the rows
// removed. A start that is no number has no place in time: a range keeps it, everything takes it.
TEST_F(DataMaintenanceTest, ErasuresReachRowsThisVersionCannotRead) {
    const double inside = kMarch10 + 3600;
    auto row = [&](const std::string& id, const std::string& start, const std::string& title) {
        database.exec(
            "INSERT INTO activity_segment (id, app_id, started_at, ended_at, tz_offset, "
            "window_title, device_id, created_at, updated_hlc) VALUES (" +
            id + ", 'com.a', " + start + ", " + std::to_string(inside + 60) + ", 0, '" + title +
            "', 'dev', 0, 'h')");
    };
    const std::string at = std::to_string(inside);
    row("X'00ff'", at, "blob needle");
    row("CAST(X'c328' AS TEXT)", at, "broken needle");
    row("'readable'", at, "plain needle");
    row("'texted'", "'yesterday'", "texted needle");
    row("'outside'", std::to_string(kMarch10 + 5 * kDay), "outside needle");
    database.exec(
        "INSERT INTO change_log (table_name, record_id, hlc, op) SELECT "
        "'activity_segment', id, 'h', 'insert' FROM activity_segment");
    auto found = [&](const std::string& text) {
        // Rowids straight from the index: an entry left behind would show.
        return database.count("SELECT COUNT(*) FROM segment_search WHERE segment_search MATCH '" +
                              ActivitySearchIndex::trigramQuery(text) + "'");
    };
    ASSERT_EQ(found("needle"), 5);

    EXPECT_EQ(maintenance().erase({.interval = interval(kMarch10, kMarch10 + kDay),
                                   .days = DayRange{"2024-03-10", "2024-03-10"},
                                   .before = std::nullopt}),
              (DataMaintenance::Erased{3, true}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"outside", "texted"}));
    EXPECT_EQ(found("needle"), 2);
    EXPECT_EQ(found("blob"), 0);
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM change_log"), 2);

    EXPECT_EQ(maintenance().erase(
                  {.interval = std::nullopt, .days = std::nullopt, .before = std::nullopt}),
              (DataMaintenance::Erased{2, true}));
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(found("needle"), 0);
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM change_log"), 0);
}

// The index's entries leave in bulk with the rows, the per-row trigger held back: entries of
// the other rows stay, the count of unusual offsets follows, and the trigger works after it.
TEST_F(DataMaintenanceTest, TheSearchIndexKeepsInStepWithDeletionsInBulk) {
    auto a = segment("a", "com.a", kMarch10, 10);
    a.windowTitle = "needle gone";
    a.tzOffset = 200000;
    auto b = segment("b", "com.a", kMarch10 + 2 * kDay, 10);
    b.windowTitle = "needle kept";
    auto c = segment("c", "com.a", kMarch10 + 3 * kDay, 10);
    c.windowTitle = "needle later";
    save({a, b, c});
    auto matches = [&] {
        return database.fetch<std::string>(
            "SELECT s.id FROM segment_search JOIN activity_segment s ON s.rowid = "
            "segment_search.rowid WHERE segment_search MATCH '\"eed\"' ORDER BY s.id");
    };
    ASSERT_EQ(database.count("SELECT unusual_offsets FROM segment_search_state"), 1);
    EXPECT_EQ(maintenance().deleteActivity(interval(kMarch10 - kDay, kMarch10 + kDay)), 1);
    EXPECT_EQ(matches(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(database.count("SELECT unusual_offsets FROM segment_search_state"), 0);
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM segment_search_state WHERE indexed_through = "
                             "9223372036854775807"),
              1);
    database.exec("DELETE FROM activity_segment WHERE id = 'c'");
    EXPECT_EQ(matches(), std::vector<std::string>{"b"});
    EXPECT_EQ(database.count("SELECT COUNT(*) FROM segment_search WHERE segment_search MATCH "
                             "'\"eed\"'"),
              1);
}

// An erasure that leaves little empties the search index and fills it again: it then holds the
// entries of what is left, tails and the count of unusual offsets included, as one made afresh
// of that, its pages nothing of what went, and the search reads it again.
TEST_F(DataMaintenanceTest, AnErasureThatLeavesLittleLeavesTheIndexAsIfMadeOfWhatIsLeft) {
    const auto range = [](DataMaintenance m) {
        m.erase({.interval = interval(kMarch10, kMarch10 + 9 * kDay),
                 .days = std::nullopt,
                 .before = std::nullopt});
    };
    struct Case {
        const char* name;
        std::function<void()> erase;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases{
        {"everything",
         [&] {
             maintenance().erase(
                 {.interval = std::nullopt, .days = std::nullopt, .before = std::nullopt});
         },
         {}},
        {"a range", [&] { range(maintenance()); }, {"kept 0", "kept 1", "kept 2"}},
        {"retention",
         [&] {
             maintenance().applyRetention(1, dateFromSecondsSince1970(kMarch10 + 10 * kDay + 3600),
                                          Calendar("UTC"));
         },
         {"kept 0", "kept 1", "kept 2"}},
        // The program leaves before filling the index again: the next start does.
        {"a range cut short",
         [&] {
             std::stop_source stop;
             stopAtTheFirstDeletion(stop);
             range(DataMaintenance(*database, stop.get_token(), endlessSteps()));
             database.exec("DROP TRIGGER stop_now");
             database.reopen();
             ASSERT_TRUE(database->searchIndexFiller());
             database->searchIndexFiller()->waitUntilDone();
         },
         {"kept 0", "kept 1", "kept 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database.exec("DELETE FROM activity_segment");
        std::vector<ActivitySegment> segments;
        for (int i = 0; i < 300; ++i) {
            auto s = segment("gone " + std::to_string(i), "com.a", kMarch10 + i * 2000, 60);
            s.windowTitle = "erased page " + std::to_string(i * 7919) + " of a report";
            // Its count goes with it.
            s.tzOffset = i == 0 ? 200000 : 0;
            segments.push_back(s);
        }
        for (int i = 0; i < 3; ++i) {
            auto s = segment("kept " + std::to_string(i), "com.a", kMarch10 + 9 * kDay + i, 60);
            s.windowTitle = "kept page " + std::to_string(i);
            s.tzOffset = i == 0 ? 200000 : 0;
            segments.push_back(s);
        }
        save(segments);
        const auto indexBytes = [&] {
            return database.count("SELECT SUM(length(block)) FROM segment_search_data");
        };
        const auto terms = [&] {
            return database.fetch<std::string>(
                "SELECT hex(term) || ' ' || doc FROM segment_search_terms ORDER BY term");
        };
        ASSERT_GT(indexBytes(), 10000);

        c.erase();
        EXPECT_EQ(ids(), c.left);
        const auto state =
            database.read([](db::Connection& db) { return ActivitySearchIndex::status(db); });
        EXPECT_TRUE(state.complete());
        EXPECT_EQ(state.unusualOffsets, !c.left.empty());
        EXPECT_EQ(database.count("SELECT COUNT(*) FROM segment_search WHERE segment_search MATCH "
                                 "'\"ept\" AND \"pag\"'"),
                  static_cast<std::int64_t>(c.left.size()));
        const auto erasedBytes = indexBytes();
        const auto erasedTerms = terms();

        database->writer().write([](db::Connection& db) {
            ActivitySearchIndex::clear(db);
            while (!ActivitySearchIndex::fill(db, std::chrono::milliseconds(1000))) {
            }
        });
        EXPECT_EQ(erasedTerms, terms());
        // The structure's record may differ by a few bytes.
        EXPECT_LE(erasedBytes, indexBytes() + 64);
    }
}

// Retention stores where it stands too, and a start goes on with it.
TEST_F(DataMaintenanceTest, RetentionCutShortGoesOnAtTheNextStart) {
    save({segment("old", "com.a", kMarch10, 10), segment("new", "com.a", kMarch10 + 5 * kDay, 10)});
    database->writer().write([&](db::Connection& c) {
        ErasureJobs::store(ErasureJob{.kind = ErasureJob::Kind::retention,
                                      .from = -1e300,
                                      .to = kMarch10 + kDay,
                                      .position = -1e300},
                           ErasureJobs::keyOf(ErasureJob::Kind::retention), c);
    });
    EXPECT_EQ(maintenance().resumeUnfinished(), std::nullopt);
    EXPECT_EQ(ids(), std::vector<std::string>{"new"});
    EXPECT_EQ(rollups().size(), 2u);  // retention keeps the totals
}

// Each step stores where the erasure stands in its own write: a crash right after a step
// leaves a job that goes on from there, and the count and the totals of all of it.
TEST_F(DataMaintenanceTest, ACrashAfterAStepLeavesTheJobWhereTheStepEnded) {
    std::vector<ActivitySegment> segments;
    for (int i = 0; i < 1200; ++i) {
        segments.push_back(segment("s" + std::to_string(1000 + i), "com.a", kMarch10 + i * 60, 5));
    }
    // A day beyond the erased one, whose total is kept equal to what is left there.
    segments.push_back(segment("next day", "com.a", kMarch10 + kDay + 60, 5));
    save(segments);
    // The erasure's first stored step fails, as a crash before it would.
    database.exec(
        "CREATE TRIGGER crash AFTER UPDATE ON setting WHEN new.key = 'maintenance.erasure' "
        "BEGIN SELECT RAISE(ABORT, 'crash'); END");
    EXPECT_ANY_THROW(DataMaintenance(*database, {}, unitSteps())
                         .erase({.interval = interval(kMarch10, kMarch10 + 1200 * 60),
                                 .days = std::nullopt,
                                 .before = std::nullopt}));
    database.exec("DROP TRIGGER crash");
    database.reopen();

    EXPECT_EQ(maintenance().resumeUnfinished(), (DataMaintenance::Erased{1200, true}));
    EXPECT_EQ(ids(), std::vector<std::string>{"next day"});
    EXPECT_EQ(rollups(), std::vector<std::string>{"2024-03-11 com.a 5.0"});
}

// An erasure confirmed while the start goes on with an earlier one is stored at once: a quit
// before its turn loses neither, and the next start does both, the earlier one first.
TEST_F(DataMaintenanceTest, AnErasureConfirmedDuringAnotherIsStoredAtOnce) {
    // More than a step's worth in the earlier erasure's day.
    std::vector<ActivitySegment> earlier;
    for (int i = 0; i < 600; ++i) {
        earlier.push_back(segment("s" + std::to_string(1000 + i), "com.a", kMarch10 + i * 60, 5));
    }
    earlier.push_back(segment("other day", "com.b", kMarch10 + 3 * kDay, 60));
    save(earlier);
    database->writer().write([&](db::Connection& c) {
        ErasureJobs::store(ErasureJob{.kind = ErasureJob::Kind::range,
                                      .from = kMarch10,
                                      .to = kMarch10 + kDay,
                                      .position = kMarch10,
                                      .days = DayRange{"2024-03-10", "2024-03-10"},
                                      .rebuild = true},
                           ErasureJobs::keyOf(ErasureJob::Kind::range), c);
    });
    // The resume's first step waits inside its write until let go.
    struct Hold {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool released = false;
    } hold;
    database->writer().write([&](db::Connection& c) {
        sqlite3_create_function(
            c.getHandle(), "hold", 0, SQLITE_UTF8, &hold,
            +[](sqlite3_context* context, int, sqlite3_value**) {
                auto* h = static_cast<Hold*>(sqlite3_user_data(context));
                std::unique_lock lock(h->mutex);
                h->entered = true;
                h->changed.notify_all();
                h->changed.wait(lock, [&] { return h->released; });
                sqlite3_result_null(context);
            },
            nullptr, nullptr);
    });
    database.exec("CREATE TRIGGER hold AFTER DELETE ON activity_segment BEGIN SELECT hold(); END");
    std::stop_source quit;
    std::optional<DataMaintenance::Erased> resumed;
    std::thread start([&] {
        resumed = DataMaintenance(*database, quit.get_token(), unitSteps()).resumeUnfinished();
    });
    {
        std::unique_lock lock(hold.mutex);
        hold.changed.wait(lock, [&] { return hold.entered; });
    }
    DataMaintenance::Erased confirmed;
    std::thread user([&] {
        confirmed =
            DataMaintenance(*database, quit.get_token())
                .erase({.interval = std::nullopt, .days = std::nullopt, .before = std::nullopt});
    });
    quit.request_stop();
    {
        std::lock_guard lock(hold.mutex);
        hold.released = true;
    }
    hold.changed.notify_all();
    start.join();
    user.join();
    EXPECT_FALSE(resumed->finished);
    EXPECT_FALSE(confirmed.finished);
    EXPECT_EQ(database.read([](db::Connection& c) { return ErasureJobs::stored(c); }), 2u);

    database.exec("DROP TRIGGER hold");
    database.reopen();
    save({segment("recorded since", "com.c", kMarch10 + 2 * kDay, 60)});
    EXPECT_EQ(maintenance().resumeUnfinished(), (DataMaintenance::Erased{601, true}));
    EXPECT_EQ(ids(), std::vector<std::string>{"recorded since"});
    EXPECT_EQ(database.read([](db::Connection& c) { return ErasureJobs::stored(c); }), 0u);
}

// A stored job that no erasure can be is dropped with a log line, and takes nothing; one stored
// before the last rowid was kept still finishes, up to the time it was asked.
TEST_F(DataMaintenanceTest, StoredJobsAreCheckedBeforeTheyRun) {
    save({segment("early", "com.a", kMarch10, 60),
          segment("late", "com.a", kMarch10 + 5 * kDay, 60)});
    const auto rollupsBefore = rollups();
    auto storeRaw = [&](const std::vector<std::string>& texts) {
        database->writer().write([&](db::Connection& c) {
            LocalSettings::set(texts, ErasureJobs::keyOf(ErasureJob::Kind::range), c);
        });
    };
    const std::string march10 = std::to_string(kMarch10);
    const std::string march11 = std::to_string(kMarch10 + kDay);
    const std::vector<std::vector<std::string>> unsound{
        {"all", "-inf", "inf", "-inf", "0", "", "", "1"},
        {"range", "-inf", "inf", "-inf", "0", "", "", "1"},
        {"range", "nan", march11, march10, "0", "", "", "1"},
        {"range", "-1.7976931348623157e+308", "1.7976931348623157e+308", "-1.7976931348623157e+308",
         "0", "", "", "1"},
        // Days far beyond the interval would hide every total for good.
        {"range", march10, march11, march10, "0", "0001-01-01", "9999-12-31", "1"},
        {"range", march10, march11, march10, "0", "2024-03-11", "2024-03-10", "1"},
        {"range", march10, march11, march10, "0", "yesterday", "2024-03-10", "1"},
        {"range", march11, march10, march11, "0", "", "", "1"},
        {"range", march10, march11, march10, "-5", "", "", "1"},
        {"all", "-1.7976931348623157e+308", march11, "-1.7976931348623157e+308", "0", "2024-03-10",
         "2024-03-10", "1"},
        {"range", march10, march11, march10, "0", "", "", "1", "lastRow=x"},
        {"range", march10, march11, march10, "0", "", "", "1", "soon=1"},
    };
    for (const auto& texts : unsound) {
        SCOPED_TRACE(texts[1] + " " + texts[2] + " " + texts[5]);
        storeRaw(texts);
        testing::LogCapture log("privacy");
        EXPECT_EQ(maintenance().resumeUnfinished(), std::nullopt);
        EXPECT_EQ(log.occurrences("[error] Dropped a stored erasure"), 1) << log.text();
        EXPECT_FALSE(pendingErasure());
        EXPECT_EQ(ids(), (std::vector<std::string>{"early", "late"}));
        EXPECT_EQ(rollups(), rollupsBefore);
    }
    // As an earlier version stored "Delete All": everything that started before it was asked.
    storeRaw({"all", "-1.7976931348623157e+308", std::to_string(kMarch10 + kDay),
              "-1.7976931348623157e+308", "0", "", "", "1"});
    EXPECT_EQ(maintenance().resumeUnfinished(), (DataMaintenance::Erased{1, true}));
    EXPECT_EQ(ids(), std::vector<std::string>{"late"});
}

TEST(ErasureJobs, ReadBackAsStoredAndDropWhatIsNoJob) {
    const ErasureJob job{.kind = ErasureJob::Kind::range,
                         .from = 1709251200,
                         .to = 1710028800.25,
                         .position = 1710000000.5,
                         .removed = 42,
                         .days = DayRange{"2024-03-01", "2024-03-10"},
                         .rebuild = true,
                         .touched = {"2024-03-02", "2024-03-03"}};
    EXPECT_EQ(ErasureJobs::decode(ErasureJobs::encode(job)), job);
    ErasureJob all{.kind = ErasureJob::Kind::all,
                   .from = -1.7976931348623157e308,
                   .to = 1.7976931348623157e308,
                   .position = -1.7976931348623157e308,
                   .lastRow = 9007199254740993,
                   .nextRow = -9007199254740993,
                   .removed = 7,
                   .rebuild = true};
    EXPECT_EQ(ErasureJobs::decode(ErasureJobs::encode(all)), all);
    auto damaged = ErasureJobs::encode(job);
    damaged[3] = "soon";
    EXPECT_EQ(ErasureJobs::decode(damaged), std::nullopt);
    EXPECT_EQ(ErasureJobs::decode({"all", "1"}), std::nullopt);
    damaged = ErasureJobs::encode(job);
    damaged[0] = "everything";
    EXPECT_EQ(ErasureJobs::decode(damaged), std::nullopt);
}

// The days whose totals a range hides reach a day beyond its interval on either side (the
// widest offset), and no further: a day beyond would stay hidden for good.
TEST(ErasureJobs, TheDaysOfARangeLieAtItsInterval) {
    // 2024-03-01 00:00 to 2024-03-10 06:00 UTC.
    const ErasureJob job{.kind = ErasureJob::Kind::range,
                         .from = 1709251200,
                         .to = 1710050400,
                         .position = 1709251200,
                         .rebuild = true};
    const struct {
        const char* first;
        const char* last;
        bool sound;
    } cases[] = {{"2024-02-29", "2024-03-11", true},
                 {"2024-03-01", "2024-03-10", true},
                 {"2024-02-28", "2024-03-10", false},
                 {"2023-03-01", "2024-03-10", false},
                 {"2024-03-01", "2024-03-12", false},
                 {"2024-03-01", "2025-03-10", false}};
    for (const auto& c : cases) {
        auto texts = ErasureJobs::encode(job);
        texts[5] = c.first;
        texts[6] = c.last;
        EXPECT_EQ(ErasureJobs::decode(texts).has_value(), c.sound) << c.first << " " << c.last;
    }
}

}  // namespace
}  // namespace kelto
