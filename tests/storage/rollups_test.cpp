#include <gtest/gtest.h>

#include <map>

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

// The walk over every day, in steps of a few days that skip the years without segments (one
// starts in the year 3000), ends, and is done for good.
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
    while (!database->writer().write(Rollups::raiseShortTotalsStep)) ASSERT_LT(++steps, 10);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(rollups(), whole);

    shorten();
    EXPECT_TRUE(database->writer().write(Rollups::raiseShortTotalsStep));
    EXPECT_NE(rollups(), whole);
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
