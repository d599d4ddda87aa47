#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "db/records.h"
#include "storage/rollups.h"
#include "storage_test_support.h"

namespace kelto {
namespace {

using testing::memoryDatabase;
using testing::segment;

constexpr double kDay = 86400;
// 2024-03-10 00:00 UTC.
constexpr double kMarch10 = 1710028800;

class RollupsTest : public ::testing::Test {
protected:
    void add(ActivitySegment s, bool deleted = false) {
        s.deviceID = "dev";
        s.deleted = deleted;
        database->writer().write([&](db::Connection& db) { db::insert(db, s); });
    }
    void rebuild(const std::set<std::string>& days) {
        database->writer().write([&](db::Connection& db) { Rollups::rebuild(days, db); });
    }
    void rebuildAll() { database->writer().write(Rollups::rebuildAll); }
    // One step of raising short totals of one unit of `budget` segments; true once every day is
    // done.
    bool step(int budget = Rollups::kShortTotalsSegmentsPerUnit) {
        return database->writer().write([&](db::Connection& db) {
            return Rollups::raiseShortTotalsStep(db, TimeSlice{}, budget);
        });
    }
    // "day app project seconds" rows in a stable order.
    std::vector<std::string> rollups() {
        return database->pool().read([](db::Connection& db) {
            return db::fetchAll<std::string>(
                db,
                "SELECT day || ' ' || app_id || ' ' || IFNULL(project_id, '-') || ' ' || seconds "
                "FROM daily_rollup ORDER BY day, app_id, project_id");
        });
    }

    std::unique_ptr<AppDatabase> database = memoryDatabase();
};

TEST_F(RollupsTest, GroupsLiveSegmentsByLocalStartDayAppAndProject) {
    auto withProject = segment("a", "com.a", kMarch10 + 3600, 60);
    withProject.projectID = "p";
    add(withProject);
    add(segment("b", "com.a", kMarch10 + 7200, 30));
    add(segment("c", "com.a", kMarch10 + 9000, 40), /*deleted=*/true);
    add(segment("d", "com.b", kMarch10 + 100, 0));
    add(segment("e", "com.c", kMarch10 + kDay - 60, 3600));  // runs past midnight
    add(segment("f", "com.d", kMarch10 + 500, -20));         // ends before it starts: none
    add(segment("g", "com.d", kMarch10 + 600, 10));
    add(segment("h", "com.e", kMarch10 + 700, 1e10));  // far ahead: cut at the day's end
    rebuild({"2024-03-10"});
    EXPECT_EQ(rollups(),
              (std::vector<std::string>{"2024-03-10 com.a - 30.0", "2024-03-10 com.a p 60.0",
                                        "2024-03-10 com.b - 0.0", "2024-03-10 com.c - 3600.0",
                                        "2024-03-10 com.d - 10.0", "2024-03-10 com.e - 85700.0"}));
}

TEST_F(RollupsTest, UsesEachSegmentsOwnOffsetAndTheWindowOfFourteenHours) {
    // 23:30 local at +14:00 is 09:30 UTC of the same date.
    add(segment("east", "com.a", kMarch10 + 9.5 * 3600, 10, 50400));
    // Beyond +14:00 the segment lies outside the rebuilt window.
    add(segment("far", "com.b", kMarch10 - 15 * 3600, 10, 15 * 3600));
    rebuild({"2024-03-10"});
    EXPECT_EQ(rollups(), std::vector<std::string>{"2024-03-10 com.a - 10.0"});
    rebuildAll();
    EXPECT_EQ(rollups(),
              (std::vector<std::string>{"2024-03-10 com.a - 10.0", "2024-03-10 com.b - 10.0"}));
}

// The seconds of one day per app.
std::map<std::string, double> secondsByApp(AppDatabase& database, const std::string& day) {
    std::map<std::string, double> out;
    database.pool().read([&](db::Connection& db) {
        auto st = db::prepare(db, "SELECT app_id, SUM(seconds) FROM daily_rollup WHERE day = ? "
                                  "GROUP BY app_id", day);
        while (st.executeStep()) out[st.getColumn(0).getString()] = st.getColumn(1).getDouble();
    });
    return out;
}

TEST_F(RollupsTest, AnEndFarAheadCountsNoMoreThanTheDayHas) {
    constexpr double kYear3000 = 32503680000;
    // A past day: eight hours, then a stretch whose stored end lies in the year 3000.
    add(segment("morning", "com.a", kMarch10, 8 * 3600));
    add(segment("forever", "com.a", kMarch10 + 8 * 3600, kYear3000 - kMarch10 - 8 * 3600));
    // Berlin's day of 25 hours (2024-10-27, clocks go back at 01:00 UTC): one stretch across the
    // change, which ends at the true midnight, and one day split at the change whose second part
    // ends in the year 3000.
    constexpr double kOctober27 = 1729980000;  // 00:00 at +02:00
    add(segment("across", "com.x", kOctober27, 90000, 7200));
    add(segment("before", "com.y", kOctober27, 3 * 3600, 7200));
    add(segment("after", "com.y", kOctober27 + 3 * 3600, kYear3000 - kOctober27, 3600));

    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "rebuildAll" : "rebuild");
        if (all) {
            rebuildAll();
        } else {
            rebuild({"2024-03-10", "2024-10-27"});
        }
        EXPECT_EQ(secondsByApp(*database, "2024-03-10"),
                  (std::map<std::string, double>{{"com.a", 86400}}));
        EXPECT_EQ(secondsByApp(*database, "2024-10-27"),
                  (std::map<std::string, double>{{"com.x", 90000}, {"com.y", 90000}}));
    }
}

// The clock stepped back after these were recorded: work before the step lies after "now", and
// still counts whole.
TEST_F(RollupsTest, TheClockAtTheRebuildPlaysNoPart) {
    const double now = secondsSince1970(currentDate());
    const auto ahead = segment("ahead", "com.a", now + 7200, 600);
    const auto across = segment("across", "com.b", now - 600, 1200);
    add(ahead);
    add(across);
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "rebuildAll" : "rebuild");
        if (all) {
            rebuildAll();
        } else {
            rebuild({ahead.dayKey(), across.dayKey()});
        }
        EXPECT_EQ(secondsByApp(*database, ahead.dayKey())["com.a"], 600);
        EXPECT_EQ(secondsByApp(*database, across.dayKey())["com.b"], 1200);
    }
}

// What an older version stored: totals cut at the clock of the time, next to totals whose
// segments retention removed, wholly or in part, and a day an erasure hid.
TEST_F(RollupsTest, ShortTotalsAreRaisedToTheSegmentsSumsAndNothingElseChanges) {
    add(segment("short", "com.a", kMarch10, 1200));
    add(segment("kept part", "com.b", kMarch10, 100));
    add(segment("hidden", "com.c", kMarch10 + kDay, 300));
    add(segment("another day", "com.d", kMarch10 + 2 * kDay, 300));
    database->writer().write([](db::Connection& db) {
        db.exec("INSERT INTO daily_rollup VALUES ('2024-03-10', 'dev', 'com.a', NULL, 600), "
                "('2024-03-10', 'dev', 'com.b', NULL, 900), "
                "('2024-03-09', 'dev', 'com.a', 'p', 500), "
                "('2024-03-12', 'dev', 'com.d', NULL, 0)");
    });
    database->writer().write(
        [](db::Connection& db) { Rollups::raiseShortTotals("2024-03-09", "2024-03-11", db); });
    EXPECT_EQ(rollups(), (std::vector<std::string>{
                             "2024-03-09 com.a p 500.0", "2024-03-10 com.a - 1200.0",
                             "2024-03-10 com.b - 900.0", "2024-03-12 com.d - 0.0"}));
}

// The walk over every day, one segment a step, in steps that skip the years without segments
// (one starts in the year 3000), ends, and is done for good.
TEST_F(RollupsTest, TheStepsRaiseEveryDayOnceAndEnd) {
    const double starts[] = {kMarch10, kMarch10 + 40 * kDay, kMarch10 + 400 * kDay, 32503680000};
    for (double start : starts) add(segment(std::to_string(start), "com.a", start, 60));
    rebuildAll();
    const auto whole = rollups();
    auto shorten = [&] {
        database->writer().write([](db::Connection& db) {
            db.exec("UPDATE daily_rollup SET seconds = 0");
        });
    };
    shorten();
    int steps = 0;
    while (!step(1)) ASSERT_LT(++steps, 10);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(rollups(), whole);

    shorten();
    EXPECT_TRUE(step());
    EXPECT_NE(rollups(), whole);
}

// A step takes days until its time is spent: as many as fit when each takes a given time on
// the clock, one when a day alone spends it, all when time stands still.
TEST_F(RollupsTest, AStepTakesDaysUntilItsTimeIsSpent) {
    using std::chrono::milliseconds;
    // In the afternoon: no unit starts on the day before.
    for (int day = 0; day < 6; ++day) {
        add(segment(std::to_string(day), "com.a", kMarch10 + day * kDay + 15 * 3600, 60));
    }
    rebuildAll();
    const std::vector<std::string> whole = rollups();
    struct Case {
        milliseconds unit;
        std::size_t days;
    };
    for (const Case c :
         {Case{milliseconds(10), 3}, Case{milliseconds(30), 1}, Case{milliseconds(0), 6}}) {
        SCOPED_TRACE(c.unit.count());
        database->writer().write([](db::Connection& db) {
            db.exec("DELETE FROM setting");
            db.exec("UPDATE daily_rollup SET seconds = 0");
        });
        const TimeSlice slice{milliseconds(25), [t = std::chrono::steady_clock::time_point(),
                                                 &c]() mutable { return t += c.unit; }};
        database->writer().write(
            [&](db::Connection& db) { Rollups::raiseShortTotalsStep(db, slice, 1); });
        // The first days raised, the others still short.
        std::vector<std::string> expected = whole;
        for (std::size_t i = c.days; i < expected.size(); ++i) {
            expected[i].replace(expected[i].rfind(" 60.0"), 5, " 0.0");
        }
        EXPECT_EQ(rollups(), expected);
    }
}

// Three days of a whole budget of segments each: a step covers one of them. A step that fails
// leaves its day to the next, and the walk goes on from there, not from the start.
TEST_F(RollupsTest, AStepReadsNoMoreThanItsBudgetAndTheWalkResumesAfterAFailedOne) {
    const int budget = Rollups::kShortTotalsSegmentsPerUnit;
    database->writer().write([&](db::Connection& db) {
        db::execute(db,
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "3 * ?1 - 1)\n"
                    "INSERT INTO activity_segment (id, app_id, started_at, ended_at, tz_offset, "
                    "device_id, created_at, updated_hlc)\n"
                    "SELECT i, 'com.a', ?2 + i / ?1 * 86400 + i % ?1 * (86400 / ?1), "
                    "?2 + i / ?1 * 86400 + i % ?1 * (86400 / ?1) + 10, 0, 'dev', 0, '' FROM n",
                    budget, kMarch10);
    });
    rebuildAll();
    const std::vector<std::string> whole = rollups();
    ASSERT_EQ(whole.size(), 3u);
    database->writer().write(
        [](db::Connection& db) { db.exec("UPDATE daily_rollup SET seconds = 0"); });
    auto raised = [&] {
        std::vector<bool> out;
        for (std::size_t i = 0; i < 3; ++i) out.push_back(rollups()[i] == whole[i]);
        return out;
    };

    for (int steps = 0; !raised()[0]; ++steps) {
        ASSERT_LT(steps, 5);
        ASSERT_FALSE(step());
    }
    EXPECT_EQ(raised(), (std::vector<bool>{true, false, false}));

    database->writer().write([](db::Connection& db) {
        db.exec("UPDATE daily_rollup SET seconds = 0 WHERE day = '2024-03-10'");
        db.exec(
            "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON daily_rollup "
            "WHEN NEW.day = '2024-03-11' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
    EXPECT_THROW(step(), std::exception);
    database->writer().write([](db::Connection& db) { db.exec("DROP TRIGGER refuse"); });
    EXPECT_EQ(raised(), (std::vector<bool>{false, false, false}));

    EXPECT_FALSE(step());
    EXPECT_EQ(raised(), (std::vector<bool>{false, true, false}));
    for (int steps = 0; !step(); ++steps) ASSERT_LT(steps, 5);
    EXPECT_EQ(raised(), (std::vector<bool>{false, true, true}));
}

// Rows this version cannot read are passed over and kept: a segment whose start is text, one
// that starts beyond any calendar, a total of no day and a total whose seconds are text.
TEST_F(RollupsTest, TheWalkPassesOverRowsItCannotReadAndKeepsThem) {
    add(segment("short", "com.a", kMarch10, 60));
    add(segment("right", "com.b", kMarch10 + 5 * kDay, 60));
    add(segment("text seconds", "com.c", kMarch10 + 5 * kDay, 90));
    rebuildAll();
    database->writer().write([](db::Connection& db) {
        db.exec("UPDATE daily_rollup SET seconds = 0 WHERE app_id = 'com.a'");
        db.exec("UPDATE daily_rollup SET seconds = 'many' WHERE app_id = 'com.c'");
        db.exec("INSERT INTO daily_rollup VALUES ('someday', 'dev', 'com.a', NULL, 1)");
        db.exec(
            "INSERT INTO activity_segment (id, app_id, started_at, ended_at, tz_offset, "
            "device_id, created_at, updated_hlc) VALUES "
            "('text start', 'com.a', 'soon', 'later', 0, 'dev', 0, ''), "
            "('far', 'com.a', 1e13, 1e13 + 60, 0, 'dev', 0, '')");
    });
    for (int budget : {1, Rollups::kShortTotalsSegmentsPerUnit}) {
        SCOPED_TRACE(budget);
        database->writer().write([](db::Connection& db) { db.exec("DELETE FROM setting"); });
        int steps = 0;
        while (!step(budget)) ASSERT_LT(++steps, 10);
        EXPECT_EQ(rollups(),
                  (std::vector<std::string>{"2024-03-10 com.a - 60.0", "2024-03-15 com.b - 60.0",
                                            "2024-03-15 com.c - many", "someday com.a - 1.0"}));
        EXPECT_EQ(database->pool().read([](db::Connection& db) {
            return db::fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM activity_segment");
        }),
                  5);
    }
}

// Counting only segments that have a day may skip their midnight, never change their seconds:
// ends near an hour after the start, around midnight and its rounding to milliseconds, before
// the start, a day and more on, at the widest offsets.
TEST_F(RollupsTest, CountingPlacedSegmentsGivesTheSameSeconds) {
    const double lengths[] = {-20,  0,     0.0004,     1799.5, 3598.9996, 3599,  3599.0004, 3600,
                              3601, 50400, 86399.9996, 86400,  90000,     90001, 1e10};
    const double starts[] = {kMarch10,          kMarch10 - 0.0004,     kMarch10 + 0.0004,
                             kMarch10 - 0.0006, kMarch10 + 86399.9996, kMarch10 + 86399.5,
                             kMarch10 + 84600,  kMarch10 + 43200.5};
    const std::int64_t offsets[] = {0, 3600, -3600, 50400, -50400, 19800};
    const std::string sql = "SELECT " + Rollups::countedSeconds() + ", " +
                            Rollups::countedSeconds(Rollups::Placed::always) +
                            " FROM (SELECT ? AS started_at, ? AS ended_at, ? AS tz_offset) s";
    database->pool().read([&](db::Connection& db) {
        for (double start : starts)
            for (double length : lengths)
                for (std::int64_t offset : offsets) {
                    auto st = db::prepare(db, sql, start, start + length, offset);
                    ASSERT_TRUE(st.executeStep());
                    EXPECT_EQ(st.getColumn(0).getDouble(), st.getColumn(1).getDouble())
                        << std::fixed << start << " " << length << " " << offset;
                }
    });
}

TEST(ShortTotalsStepTest, CoversTheDaysWhoseStartsItsBudgetHolds) {
    constexpr double kLatestDay = 253402214400;  // 9999-12-31
    constexpr double kMargin = 50400;
    struct Case {
        std::optional<double> beyond;
        double latest;
        double lastDay;
    };
    const Case cases[] = {
        // The segment after the budget starts after the third day's window, or just before.
        {kMarch10 + 3 * kDay + kMargin, 0, kMarch10 + 2 * kDay},
        {kMarch10 + 3 * kDay + kMargin - 1, 0, kMarch10 + kDay},
        // Inside the first day's window, or before it: that day alone.
        {kMarch10 + kDay, 0, kMarch10},
        {kMarch10 - kMargin, 0, kMarch10},
        // Fewer left: up to the day of the latest start 14 hours on.
        {std::nullopt, kMarch10 + 2 * kDay + 35999, kMarch10 + 2 * kDay},
        {std::nullopt, kMarch10 + 2 * kDay + 36000, kMarch10 + 3 * kDay},
        {std::nullopt, kMarch10 - kDay, kMarch10},
        {std::nullopt, 1e300, kLatestDay},
        {1e300, 0, kLatestDay},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rollups::shortTotalsLastDay(kMarch10, c.beyond, c.latest), c.lastDay)
            << std::fixed << c.beyond.value_or(-1) << " " << c.latest;
    }
}

TEST_F(RollupsTest, RebuildReplacesTheGivenDaysOnly) {
    add(segment("a", "com.a", kMarch10, 10));
    add(segment("b", "com.a", kMarch10 + kDay, 10));
    rebuildAll();
    database->writer().write([](db::Connection& db) {
        db.exec("INSERT INTO daily_rollup VALUES ('bogus', 'dev', 'x', NULL, 5)");
        db.exec("UPDATE activity_segment SET deleted = 1");
    });

    rebuild({});
    EXPECT_EQ(rollups().size(), 3u);
    // An unparsable key loses its rows; the valid day is rebuilt (now empty).
    rebuild({"bogus", "2024-03-11"});
    EXPECT_EQ(rollups(), std::vector<std::string>{"2024-03-10 com.a - 10.0"});
    rebuild({"2024-02-30"});
    EXPECT_EQ(rollups().size(), 1u);
    rebuildAll();
    EXPECT_TRUE(rollups().empty());
}

TEST_F(RollupsTest, TheDayExpressionNamesTheSameDayAsTheSegment) {
    const std::pair<double, std::int64_t> cases[] = {
        {kMarch10, 0},  {kMarch10 - 1, 0},          {kMarch10 - 1, 3600},
        {kMarch10, -1}, {kMarch10 + 0.5, -50400},   {kMarch10 + 37800, 50400},
        {-1.5, 0},      {951782400 + 43200, 43200}, {4102444799, 0},
    };
    for (const auto& [start, offset] : cases) {
        auto s = segment("x", "com.a", start, 1, offset);
        auto sqlDay = database->pool().read([&](db::Connection& db) {
            return db::fetchOne<std::string>(db,
                                             "SELECT " + std::string(Rollups::dayExpression) +
                                                 " FROM (SELECT ? AS started_at, ? AS tz_offset)",
                                             start, offset);
        });
        EXPECT_EQ(sqlDay, s.dayKey()) << start << " " << offset;
    }
}

}  // namespace
}  // namespace kelto
