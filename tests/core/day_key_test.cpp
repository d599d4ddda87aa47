/*
 * Checks that DayKey turns an instant and an offset into the same YYYY-MM-DD text that SQLite's
 * strftime gives, so keys computed in C++ match keys computed in queries. Random instants from
 * 1970 to 2100 are compared under a set of offsets. Instants within two milliseconds of local
 * midnight follow, then an out-of-range offset and named calendar zones.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <iomanip>
#include <random>

#include "core/day_key.h"

namespace kelto {
namespace {

// SQLite adds the offset to the seconds before 'unixepoch', which shifts the UTC date to local
// wall time. For example, 1699997400 (21:30 UTC) plus 7200 falls on the next day.
std::string sqliteDay(sqlite3* db, double t, std::int64_t off) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT strftime('%Y-%m-%d', ?1 + ?2, 'unixepoch')", -1, &stmt,
                       nullptr);
    sqlite3_bind_double(stmt, 1, t);
    sqlite3_bind_int64(stmt, 2, off);
    sqlite3_step(stmt);
    std::string out(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return out;
}

TEST(DayKey, FixedOffsetAgreesWithSqliteDayExpression) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Offsets are in seconds and include half and three-quarter hours (19800 is 5:30, 45900 is
    // 12:45) and both extremes of 14 hours (50400).
    const std::int64_t offsets[] = {0, 3600, -3600, 19800, -34200, 50400, -50400, 45900, 7200};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> when(0, 4102444800.0);  // 1970 ... 2100
    for (int i = 0; i < 2000; ++i) {
        double t = when(rng);
        for (auto off : offsets) {
            ASSERT_EQ(DayKey::string(dateFromSecondsSince1970(t), off), sqliteDay(db, t, off))
                << t << " " << off;
        }
    }
    // Exactly at midnight and just before it.
    for (double t : {86400.0, 86399.999, 951782400.0 /* 2000-02-29 */}) {
        EXPECT_EQ(DayKey::string(dateFromSecondsSince1970(t), 0), sqliteDay(db, t, 0));
    }
    sqlite3_close(db);
}

// SQLite rounds the instant to whole milliseconds before it takes the day.
TEST(DayKey, NearMidnightRoundsToMillisecondsAsSqliteDoes) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const std::int64_t offsets[] = {0, 3600, -34200, 50400, -50400};
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<std::int64_t> day(-3000, 50000);
    std::uniform_real_distribution<double> near(-0.002, 0.002);
    for (int i = 0; i < 4000; ++i) {
        for (auto off : offsets) {
            // day * 86400 - off is exactly local midnight for that offset, so adding up to ±2 ms
            // lands on either side of a day change. Days run from before 1970 to well past 2100.
            const double t = static_cast<double>(day(rng) * 86400 - off) + near(rng);
            ASSERT_EQ(DayKey::string(dateFromSecondsSince1970(t), off), sqliteDay(db, t, off))
                << std::setprecision(17) << t << " " << off;
        }
    }
    const double midnight = 1710115200.0;  // 2024-03-11 00:00 UTC
    struct Case {
        double t;
        const char* key;
    } cases[] = {{midnight - 0.0004, "2024-03-11"}, {midnight - 0.0006, "2024-03-10"}};
    // 0.4 ms before midnight rounds up to midnight and the new day, while 0.6 ms before rounds to
    // a millisecond earlier and stays on the old day.
    for (const auto& c : cases) {
        EXPECT_EQ(DayKey::string(dateFromSecondsSince1970(c.t), 0), c.key) << c.t;
        EXPECT_EQ(sqliteDay(db, c.t, 0), c.key) << c.t;
    }
    sqlite3_close(db);
}

TEST(DayKey, FollowsTheOffsetNotTheMachineZone) {
    // 21:30 UTC = 23:30 at +2h: half an hour before local midnight.
    Date d = dateFromSecondsSince1970(1700000000.0 - 1700000000.0 + 1699997400.0);
    EXPECT_EQ(DayKey::string(d, 0), "2023-11-14");
    // d + 3600 is 22:30 UTC, which at +7200 is 00:30 on the 15th; at offset 0 it stays on the
    // 14th.
    EXPECT_EQ(DayKey::string(d + 3600.0, 7200), "2023-11-15");
    EXPECT_EQ(DayKey::string(d + 3600.0, 0), "2023-11-14");
}

TEST(DayKey, ImpossibleOffsetFallsBackToGmt) {
    Date d = dateFromSecondsSince1970(1699997400.0);  // 21:30 UTC
    // An offset of 100000 seconds, over 27 hours, counts as zero, while 18 hours is still
    // honoured: 21:30 UTC plus 18 hours lands on the 15th.
    EXPECT_EQ(DayKey::string(d, 100000), DayKey::string(d, 0));
    EXPECT_EQ(DayKey::string(d, 18 * 3600), "2023-11-15");
}

TEST(DayKey, CalendarZoneAndPadding) {
    Calendar tokyo("Asia/Tokyo");
    Calendar newYork("America/New_York");
    Date d = dateFromSecondsSince1970(1699997400.0);
    EXPECT_EQ(DayKey::string(d, tokyo), "2023-11-15");
    EXPECT_EQ(DayKey::string(d, newYork), "2023-11-14");
    // Years under four digits are zero-padded, and longer years are written in full rather than
    // cut.
    EXPECT_EQ(DayKey::format(999, 1, 2), "0999-01-02");
    EXPECT_EQ(DayKey::format(12345, 1, 2), "12345-01-02");
}

}  // namespace
}  // namespace kelto
