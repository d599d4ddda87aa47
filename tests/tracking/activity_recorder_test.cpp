#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "core/day_key.h"
#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "core/rule_set.h"
#include "recording_support.h"
#include "storage/data_maintenance.h"
#include "storage/rollups.h"
#include "tracking/activity_recorder.h"

namespace kelto {
namespace {

using testing::memoryDatabase;
using testing::readOne;
using testing::rowCount;
using testing::segment;
using testing::storedApps;
using testing::storedSegments;

// 2024-03-05 09:00:00 UTC.
constexpr double kNine = 1709629200.0;

void saveProjects(SyncWriter& w, std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
        Project project;
        project.id = id;
        project.name = id;
        project.colorHex = "#112233";
        w.save(project);
    }
}

// Rule "r1": app "com.a" goes to project "ruled".
void saveRuleForAppA(SyncWriter& w) {
    ProjectRule rule;
    rule.id = "r1";
    rule.projectID = "ruled";
    w.save(rule);
    RuleCondition condition;  // app equals
    condition.id = "c1";
    condition.ruleID = "r1";
    condition.value = "com.a";
    w.save(condition);
}

class RecorderTest : public ::testing::Test {
protected:
    std::unique_ptr<AppDatabase> database = memoryDatabase();
    ActivityRecorder recorder{*database};
    Date now = dateFromSecondsSince1970(kNine + 7200);

    void record(const std::vector<ActivitySegment>& segments,
                const ActivityRecorder::AppNames& names = {}) {
        recorder.record(segments, names, now);
    }
    std::int64_t changes(const std::string& table) {
        return readOne<std::int64_t>(
            *database, "SELECT COUNT(*) FROM change_log WHERE table_name = '" + table + "'");
    }
    double rollupSeconds(const std::string& day) {
        return database->pool().read([&](db::Connection& c) {
            return db::fetchOne<double>(c, "SELECT SUM(seconds) FROM daily_rollup WHERE day = ?",
                                        day)
                .value_or(0.0);
        });
    }
};

TEST_F(RecorderTest, AnEmptyBatchOpensNoTransaction) {
    testing::setReadOnly(*database, true);
    EXPECT_NO_THROW(record({}));
    testing::setReadOnly(*database, false);
    EXPECT_EQ(rowCount(*database, "change_log"), 0);
}

TEST_F(RecorderTest, ANewAppIsRegisteredOnceWithItsEarliestStart) {
    record({segment("s2", "com.a", kNine + 1800, 60), segment("s1", "com.a", kNine, 60)},
           {{"com.a", "Alpha"}});
    auto apps = storedApps(*database);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].name, "Alpha");
    EXPECT_EQ(apps[0].firstSeen, dateFromSecondsSince1970(kNine));
    EXPECT_EQ(apps[0].lastSeen, now);
    EXPECT_EQ(apps[0].createdAt, now);
    EXPECT_EQ(apps[0].deviceID, database->localDevice().id);
    EXPECT_EQ(changes("app"), 1);

    auto stored = storedSegments(*database);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].deviceID, database->localDevice().id);
    EXPECT_FALSE(stored[0].updatedHLC.empty());
    EXPECT_EQ(changes("activity_segment"), 2);
    EXPECT_EQ(rollupSeconds("2024-03-05"), 120.0);

    // An app the names map does not know is named by its id.
    record({segment("s3", "org.unnamed", kNine, 10)});
    EXPECT_EQ(storedApps(*database).back().name, "org.unnamed");
}

TEST_F(RecorderTest, AStoredAppIsRewrittenOnlyWhenItsRowIsStale) {
    record({segment("s1", "com.a", kNine, 60)}, {{"com.a", "Alpha"}});
    const Date registered = now;
    struct Case {
        const char* name;
        double later;
        std::string appName;
        bool tombstone;
        bool rewritten;
    };
    const Case cases[] = {
        {"seen 3599 s ago", 3599, "Alpha", false, false},
        {"seen an hour ago", 3600, "Alpha", false, true},
        {"renamed", 10, "Alpha 2", false, true},
        {"tombstoned", 10, "Alpha", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = storedApps(*database)[0];
        app.name = "Alpha";
        app.lastSeen = registered;
        app.deleted = c.tombstone;
        database->writer().write([&](db::Connection& db) { db::save(db, app); });
        auto before = changes("app");
        now = registered + c.later;
        record({segment("s1", "com.a", kNine, 60)}, {{"com.a", c.appName}});
        auto after = storedApps(*database)[0];
        EXPECT_EQ(changes("app") - before, c.rewritten ? 1 : 0);
        EXPECT_EQ(after.lastSeen, c.rewritten ? now : registered);
        EXPECT_EQ(after.name, c.appName);
        EXPECT_FALSE(after.deleted);
        EXPECT_EQ(after.firstSeen, dateFromSecondsSince1970(kNine));
    }
}

TEST_F(RecorderTest, ASegmentDeletedWhileOpenStaysDeletedAndItsDayIsRebuilt) {
    // Removed rows are remembered by the real clock: the activity happened an hour ago, and
    // so is counted whole in its day's totals, which stop at the real now.
    const Calendar utc("UTC");
    double start = std::floor(secondsSince1970(currentDate())) - 3600;
    // Both segments lie in one day, also in the hour after midnight.
    const double dayEnds = secondsSince1970(utc.startOfDay(dateFromSecondsSince1970(start))) + 86400;
    start = std::min(start, dayEnds - 300);
    const std::string day = DayKey::string(dateFromSecondsSince1970(start), utc);
    struct Case {
        const char* name;
        std::function<void()> remove;
        bool tombstone;
    };
    const Case cases[] = {
        {"tombstoned (sync server)",
         [&] {
             database->write([](SyncWriter& w) {
                 w.deleteRecord(*db::fetchOne<ActivitySegment>(
                     w.db, "SELECT * FROM activity_segment WHERE id = 's1'"));
             });
         },
         true},
        {"removed for good",
         [&] {
             auto interval =
                 DateInterval{dateFromSecondsSince1970(start), dateFromSecondsSince1970(start + 1)};
             EXPECT_EQ(DataMaintenance(*database).deleteActivity(interval), 1);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database = memoryDatabase();
        ActivityRecorder recorder(*database);
        recorder.record(
            {segment("s1", "com.a", start, 60), segment("s2", "com.a", start + 100, 60)}, {}, now);
        c.remove();
        recorder.record({segment("s1", "com.a", start, 90)}, {}, now);
        auto stored = storedSegments(*database);
        ASSERT_EQ(stored.size(), c.tombstone ? 2u : 1u);
        if (c.tombstone) {
            EXPECT_TRUE(stored[0].deleted);
            EXPECT_EQ(stored[0].contextValue, std::nullopt);
        }
        EXPECT_EQ(stored.back().id, "s2");
        EXPECT_EQ(rollupSeconds(day), 60.0);
    }
}

TEST_F(RecorderTest, ProjectsComeFromTheManualChoiceOnTheStoredRowElseFromTheRules) {
    database->write([](SyncWriter& w) {
        saveProjects(w, {"manual", "ruled"});
        saveRuleForAppA(w);
    });
    database->reloadRules();

    record({segment("s1", "com.a", kNine, 60)});
    auto s1 = storedSegments(*database)[0];
    EXPECT_EQ(s1.projectID, "ruled");
    EXPECT_EQ(s1.ruleID, "r1");

    // The user assigns the open segment on the timeline; the next save keeps the choice.
    s1.manualProjectID = "manual";
    s1.manualHLC = "stamp";
    database->writer().write([&](db::Connection& db) { db::save(db, s1); });
    record({segment("s1", "com.a", kNine, 90)});
    s1 = storedSegments(*database)[0];
    EXPECT_EQ(s1.manualProjectID, "manual");
    EXPECT_EQ(s1.manualHLC, "stamp");
    EXPECT_EQ(s1.projectID, "manual");
    EXPECT_EQ(s1.ruleID, std::nullopt);
    EXPECT_EQ(s1.endedAt, dateFromSecondsSince1970(kNine + 90));

    // Removed there, it stays removed even when the batch still carries it.
    s1.manualProjectID.reset();
    s1.manualHLC = "later";
    database->writer().write([&](db::Connection& db) { db::save(db, s1); });
    auto carried = segment("s1", "com.a", kNine, 120);
    carried.manualProjectID = "manual";
    record({carried});
    EXPECT_EQ(storedSegments(*database)[0].projectID, "ruled");
}

// A choice of a project deleted since is not written, neither from the stored row nor from a
// segment kept over a quit: the rules decide.
TEST_F(RecorderTest, AManualChoiceOfADeletedProjectIsNotWritten) {
    database->write([](SyncWriter& w) {
        Project gone;
        gone.id = "gone";
        gone.name = "Gone";
        gone.colorHex = "#112233";
        gone.deleted = true;
        w.save(gone);
        Project ruled = gone;
        ruled.id = "ruled";
        ruled.deleted = false;
        w.save(ruled);
        saveRuleForAppA(w);
    });
    database->reloadRules();

    auto kept = segment("kept", "com.a", kNine, 60);
    kept.manualProjectID = "gone";
    kept.manualHLC = "stamp";
    auto stored = segment("stored", "com.a", kNine + 60, 60);
    record({stored});
    stored = storedSegments(*database)[0];
    stored.manualProjectID = "gone";
    stored.manualHLC = "stamp";
    database->writer().write([&](db::Connection& db) { db::save(db, stored); });

    record({kept, segment("stored", "com.a", kNine + 60, 90)});
    for (const auto& s : storedSegments(*database)) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(s.manualProjectID, std::nullopt);
        EXPECT_EQ(s.manualHLC, std::nullopt);
        EXPECT_EQ(s.projectID, "ruled");
        EXPECT_EQ(s.ruleID, "r1");
    }
}

// Rule "slow" of A, whose pattern runs away on a long title, before rule "r1" of "ruled" for
// the app: a segment the rules cannot decide is never saved under "r1". It keeps what its last
// save gave it, and a new one counts for no project; the quick titles after it go to A.
TEST_F(RecorderTest, ASegmentTheRulesCannotDecideKeepsWhatItHadAndNeverTakesALowerRule) {
    database->write([](SyncWriter& w) {
        saveProjects(w, {"A", "ruled"});
        saveRuleForAppA(w);
    });
    database->reloadRules();
    const std::string runaway = "x" + std::string(5000, 'a');
    auto titled = [&](const std::string& id, double start, double seconds,
                      const std::string& title) {
        auto s = segment(id, "com.a", start, seconds);
        s.windowTitle = title;
        return s;
    };
    // Saved before the slow rule came.
    record({titled("open", kNine, 60, runaway)});

    database->write([](SyncWriter& w) {
        ProjectRule slow;
        slow.id = "slow";
        slow.projectID = "A";
        slow.priority = -1;
        w.save(slow);
        RuleCondition pattern;
        pattern.id = "slow.c";
        pattern.ruleID = "slow";
        pattern.field = RuleField::windowTitle;
        pattern.op = RuleOperator::matchesRegex;
        pattern.value = "(.|.)+x";
        w.save(pattern);
    });
    database->reloadRules();
    record({titled("open", kNine, 120, runaway), titled("new", kNine + 120, 60, runaway)});
    for (int i = 0; i < 5; ++i) {
        record({titled("ax" + std::to_string(i), kNine + 180 + i * 60, 60, "ax")});
    }

    std::map<std::string, ProjectAssignment> stored;
    for (const auto& s : storedSegments(*database)) stored[s.id] = {s.projectID, s.ruleID};
    EXPECT_EQ(stored["open"], (ProjectAssignment{"ruled", "r1"}));
    EXPECT_EQ(stored["new"], ProjectAssignment{});
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(stored["ax" + std::to_string(i)], (ProjectAssignment{"A", "slow"})) << i;
    }
}

TEST_F(RecorderTest, AFailureInTheRollupStepLeavesNothingOfTheBatch) {
    database->writer().write([](db::Connection& db) {
        db.exec(
            "CREATE TRIGGER no_rollups BEFORE INSERT ON daily_rollup "
            "BEGIN SELECT RAISE(ABORT, 'rollups unavailable'); END");
    });
    EXPECT_THROW(record({segment("s1", "com.a", kNine, 60)}), SQLite::Exception);
    EXPECT_EQ(rowCount(*database, "app"), 0);
    EXPECT_EQ(rowCount(*database, "activity_segment"), 0);
    EXPECT_EQ(rowCount(*database, "change_log"), 0);
}

TEST_F(RecorderTest, EveryTouchedLocalDayIsRebuilt) {
    // Both start in Berlin (+1 h): 23:59:58 on the 5th and 00:00:01 on the 6th.
    record({segment("late", "com.a", kNine + 14 * 3600 - 2, 2, 3600),
            segment("early", "com.a", kNine + 14 * 3600 + 1, 30, 3600)});
    EXPECT_EQ(rollupSeconds("2024-03-05"), 2.0);
    EXPECT_EQ(rollupSeconds("2024-03-06"), 30.0);
}

// A segment without length holds no time: it makes no row, and one saved before (cut back to
// its start, the user away all along) goes, title and all.
TEST_F(RecorderTest, ASegmentWithoutLengthMakesNoRowAndTakesAwayTheOneSavedBefore) {
    struct Case {
        const char* name;
        double seconds;
    } cases[] = {{"ending at its start", 0}, {"ending before its start", -30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database = memoryDatabase();
        ActivityRecorder recorder(*database);
        recorder.record({segment("s1", "com.a", kNine, c.seconds)}, {}, now);
        EXPECT_EQ(rowCount(*database, "activity_segment"), 0);
        EXPECT_EQ(rowCount(*database, "app"), 0);
        EXPECT_EQ(rowCount(*database, "change_log"), 0);

        auto away = segment("s2", "com.a", kNine, 60);
        away.windowTitle = "Inbox";
        recorder.record({segment("kept", "com.a", kNine - 60, 60), away}, {}, now);
        away.endedAt = away.startedAt + c.seconds;
        recorder.record({away}, {}, now);
        auto stored = storedSegments(*database);
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_FALSE(stored[0].deleted);
        EXPECT_EQ(stored[0].duration(), 60.0);
        EXPECT_TRUE(stored[1].deleted);
        EXPECT_EQ(stored[1].windowTitle, std::nullopt);
        EXPECT_EQ(rollupSeconds("2024-03-05"), 60.0);

        // Gone, it stays gone.
        recorder.record({segment("s2", "com.a", kNine, 90)}, {}, now);
        EXPECT_TRUE(storedSegments(*database)[1].deleted);
        EXPECT_EQ(rollupSeconds("2024-03-05"), 60.0);
    }
}

// Only the columns the refresh uses are read and written: anything in the others (here a
// first_seen that is text) never fails a save, and stays as it was.
TEST_F(RecorderTest, AnAppRowIsRefreshedInTheColumnsItChangesOnly) {
    struct Case {
        const char* name;
        double later;
        std::string appName;
        bool rewritten;
    } cases[] = {
        {"fresh", 10, "Alpha", false},
        {"seen an hour ago", 3600, "Alpha", true},
        {"renamed", 10, "Alpha 2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database = memoryDatabase();
        ActivityRecorder recorder(*database);
        database->writer().write([&](db::Connection& db) {
            db::execute(db,
                        "INSERT INTO app (id, name, category, first_seen, last_seen, device_id, "
                        "created_at, updated_hlc, deleted) VALUES ('com.a', 'Alpha', 'pinball', "
                        "'last spring', ?, '', ?, 'old', 0)",
                        kNine, kNine);
        });
        now = dateFromSecondsSince1970(kNine + c.later);
        recorder.record({segment("s1", "com.a", kNine, 100)}, {{"com.a", c.appName}}, now);
        EXPECT_EQ(rollupSeconds("2024-03-05"), 100.0);
        EXPECT_EQ(changes("app"), c.rewritten ? 1 : 0);
        const auto row = database->pool().read([](db::Connection& db) {
            auto st = db::prepare(db,
                                  "SELECT first_seen, category, name, last_seen, device_id, "
                                  "updated_hlc FROM app");
            EXPECT_TRUE(st.executeStep());
            std::vector<db::Value> values;
            for (int i = 0; i < 6; ++i) values.push_back(db::columnValue(st, i));
            return values;
        });
        EXPECT_EQ(row[0], db::Value{std::string("last spring")});
        EXPECT_EQ(row[1], db::Value{std::string("pinball")});
        EXPECT_EQ(row[2], db::Value{c.appName});
        EXPECT_EQ(row[3], db::Value{c.rewritten ? kNine + c.later : kNine});
        EXPECT_EQ(row[4], db::Value{c.rewritten ? database->localDevice().id : std::string()});
        EXPECT_EQ(row[5] != db::Value{std::string("old")}, c.rewritten);
    }
}

ActivitySegment grown(ActivitySegment s, double seconds) {
    s.endedAt = s.startedAt + seconds;
    return s;
}

std::vector<std::string> ids(const std::vector<ActivitySegment>& segments) {
    std::vector<std::string> out;
    for (const auto& s : segments) out.push_back(s.id);
    return out;
}

TEST_F(RecorderTest, SegmentsOfFailedSavesAreKeptInOrderAndSavedWithTheNextBatch) {
    auto closed = segment("closed", "com.a", kNine, 60);
    auto open = segment("open", "com.b", kNine + 60, 10);
    testing::setReadOnly(*database, true);
    EXPECT_ANY_THROW(record({closed, open}));
    EXPECT_ANY_THROW(record({grown(open, 40)}));
    EXPECT_EQ(ids(recorder.unsaved()), (std::vector<std::string>{"closed", "open"}));

    testing::setReadOnly(*database, false);
    auto next = segment("next", "com.a", kNine + 100, 5);
    record({next});
    auto stored = storedSegments(*database);
    ASSERT_EQ(ids(stored), (std::vector<std::string>{"closed", "next", "open"}));
    EXPECT_EQ(stored[2].endedAt, grown(open, 40).endedAt);
    EXPECT_EQ(rollupSeconds("2024-03-05"), 60.0 + 40.0 + 5.0);
    EXPECT_TRUE(recorder.unsaved().empty());
}

TEST_F(RecorderTest, TheBacklogKeepsADayButNeverTheSegmentsBeingSaved) {
    testing::LogCapture log("tracking");
    auto closed = segment("closed", "com.a", kNine, 60);
    auto open = segment("open", "com.b", kNine + 60, 10);
    testing::setReadOnly(*database, true);
    EXPECT_ANY_THROW(record({closed, open}));
    EXPECT_EQ(log.occurrences("[error]"), 0) << log.text();

    // A day later the open segment has not grown (the clock jumped): it still stays.
    now = dateFromSecondsSince1970(kNine + 70 + 86400 + 1);
    EXPECT_ANY_THROW(record({open}));
    EXPECT_EQ(ids(recorder.unsaved()), std::vector<std::string>{"open"});
    EXPECT_EQ(log.occurrences("[error] Dropped 1 unsaved activity segments"), 1) << log.text();

    testing::setReadOnly(*database, false);
    record({segment("next", "com.a", kNine + 86400, 5)});
    EXPECT_EQ(ids(storedSegments(*database)), (std::vector<std::string>{"next", "open"}));
}

// The real thing where this machine lets the test mount a small file system.
TEST(RecorderOnAFullDisk, EveryClosedSegmentIsSavedOnceSpaceReturns) {
    testing::TemporaryFolder folder;
    testing::SmallDisk disk(folder.path());
    if (!disk.problem().empty()) GTEST_SKIP() << disk.problem();

    auto file = disk.path() / "kelto.sqlite";
    AppDatabase database(db::Pool::open(file, AppDatabase::configuration()), file, "Mac",
                         platform::FakeSystemInfo());
    ActivityRecorder recorder(database);
    Date now = dateFromSecondsSince1970(kNine);
    recorder.record({segment("s0", "com.a", kNine, 2)}, {}, now);
    disk.fill();
    int failed = 0;
    std::string title(2000, 't');
    for (int i = 1; i <= 25; ++i) {
        auto s = segment("s" + std::to_string(i), "com.a", kNine + 2 * i, 2);
        s.windowTitle = title;  // every save needs fresh pages
        try {
            recorder.record({s}, {}, now);
        } catch (const std::exception&) {
            ++failed;
        }
    }
    EXPECT_GT(failed, 0);

    disk.free();
    recorder.record({segment("s26", "com.a", kNine + 52, 2)}, {}, now);
    EXPECT_EQ(testing::rowCount(database, "activity_segment"), 27);
}

}  // namespace
}  // namespace kelto
