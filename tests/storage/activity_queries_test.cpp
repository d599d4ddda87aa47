/*
 * Tests ActivityQueries and ActivitySearch on a real database file. Segments are stored through
 * FileDatabase::insert, which also rebuilds the daily rollups, or rows are written with raw SQL;
 * every figure is then read inside a read on the pool. Interval queries clip each live segment to
 * the interval, while day-range queries sum daily_rollup rows, and several tests check that both
 * agree. The cases include stored ends far ahead, ends before their start and damaged text. A
 * seeded random test compares the interval queries with plain SQL that has no lower bound on
 * started_at.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "activity_fixture.h"
#include "printers.h"
#include "storage/activity_queries.h"
#include "storage/activity_search.h"

namespace kelto {
namespace {

using testing::FileDatabase;
using testing::segment;

// Seconds; every time here is seconds since 1970, turned into dates by interval().
constexpr double kHour = 3600;
constexpr double kDay = 86400;
// 2024-03-10 00:00 UTC.
constexpr double kMarch10 = 1710028800;

// Nothing orders the two times, so a start after the end can be built and is tested.
DateInterval interval(double start, double end) {
    return {dateFromSecondsSince1970(start), dateFromSecondsSince1970(end)};
}

class ActivityQueriesTest : public ::testing::Test {
protected:
    // `excluded` names one segment id whose time is left out of the sums.
    std::vector<AppUsage> usage(DateInterval i, std::optional<std::string> excluded = {}) {
        return database.read(
            [&](db::Connection& db) { return ActivityQueries::appUsage(db, i, excluded); });
    }
    std::vector<AppUsage> usage(DayRange days) {
        return database.read(
            [&](db::Connection& db) { return ActivityQueries::appUsage(db, days); });
    }
    std::vector<TimelineSegment> timeline(DateInterval i, std::optional<std::string> app = {}) {
        return database.read(
            [&](db::Connection& db) { return ActivityQueries::timelineSegments(db, i, app); });
    }

    // A new file for each test, so no test sees another's rows.
    FileDatabase database;
};

TEST_F(ActivityQueriesTest, UsageOfAnIntervalCountsOnlyTheOverlap) {
    const double ten = kMarch10 + 10 * kHour;
    // Against 10:00–11:00: clipped counts 10:00–10:20, 1200 s; touching ends right at the start
    // and is left out; inside counts 30; zero still gives a row of 0 s; after starts at the end
    // and is left out.
    database.insert({segment("clipped", "com.a", ten - 600, 1800),  // 09:50-10:20
                     segment("touching", "com.b", ten - 600, 600),  // ends at 10:00
                     segment("inside", "com.c", ten + 60, 30),
                     segment("zero", "com.d", ten + 100, 0),
                     segment("after", "com.e", ten + kHour, 60)});
    // Only com.c gets an app row and so a name; the others show their id as name.
    database.exec(
        "INSERT INTO app (id, name, first_seen, last_seen, device_id, created_at, "
        "updated_hlc) VALUES ('com.c', 'Cee', 0, 0, 'dev', 0, '')");

    EXPECT_EQ(usage(interval(ten, ten + kHour)),
              (std::vector<AppUsage>{
                  {"com.a", "com.a", 1200}, {"com.c", "Cee", 30}, {"com.d", "com.d", 0}}));
    // Without the segment 'clipped', com.a has no time left and drops out entirely.
    EXPECT_EQ(usage(interval(ten, ten + kHour), "clipped"),
              (std::vector<AppUsage>{{"com.c", "Cee", 30}, {"com.d", "com.d", 0}}));
    // A start after the end overlaps nothing.
    EXPECT_TRUE(usage(interval(ten + kHour, ten)).empty());
}

// A segment stored with its end a year ahead (the clock far ahead when it was recorded) counts
// on no day past its own: an interval's usage agrees with the day totals on every day.
TEST_F(ActivityQueriesTest, UsageOfAnIntervalCountsAStoredEndAheadOnlyOnItsOwnDay) {
    // Starting at 22:00 on the 9th, it gives its own day two hours up to midnight and nothing
    // after.
    database.insert({segment("ahead", "com.a", kMarch10 - 2 * kHour, 365 * kDay),  // from 22:00
                     segment("fine", "com.b", kMarch10 + 9 * kHour, kHour)});
    struct Case {
        std::string day;
        double start;
        std::vector<AppUsage> usage;
    };
    // Each day is read twice, from the rollups by day range and from the segments by a 24-hour
    // interval, and both must give these rows.
    const std::vector<Case> cases = {
        {"2024-03-09", kMarch10 - kDay, {{"com.a", "com.a", 2 * kHour}}},
        {"2024-03-10", kMarch10, {{"com.b", "com.b", kHour}}},
        {"2024-03-11", kMarch10 + kDay, {}},
        {"2024-06-18", kMarch10 + 100 * kDay, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(usage(DayRange{c.day, c.day}), c.usage);
        EXPECT_EQ(usage(interval(c.start, c.start + kDay)), c.usage);
    }
    // The segment left out is the one named, whatever its stored end.
    EXPECT_TRUE(usage(interval(kMarch10 - kDay, kMarch10), "ahead").empty());
    EXPECT_TRUE(usage(interval(kMarch10, kMarch10 + kDay), "fine").empty());
}

TEST_F(ActivityQueriesTest, EqualSecondsAreOrderedByNameInByteOrder) {
    database.insert(
        {segment("1", "com.lower", kMarch10, 60), segment("2", "com.upper", kMarch10, 60)});
    database.exec(
        "INSERT INTO app (id, name, first_seen, last_seen, device_id, created_at, "
        "updated_hlc) VALUES ('com.lower', 'apple', 0, 0, 'd', 0, ''), "
        "('com.upper', 'Zebra', 0, 0, 'd', 0, '')");
    auto names = [](const std::vector<AppUsage>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.name);
        return out;
    };
    // Both apps have 60 s; the tie goes by name in byte order, so Zebra comes before apple in both
    // queries.
    EXPECT_EQ(names(usage(interval(kMarch10, kMarch10 + kDay))),
              (std::vector<std::string>{"Zebra", "apple"}));
    EXPECT_EQ(names(usage(DayRange{"2024-03-10", "2024-03-10"})),
              (std::vector<std::string>{"Zebra", "apple"}));
}

TEST_F(ActivityQueriesTest, UsageOfDaysSumsRollupsAndDropsSumsThatAreNotPositive) {
    // Rows of one app whose sum is positive although one row is 0, and one whose sum is
    // negative although one row is positive.
    database.exec(
        "INSERT INTO daily_rollup VALUES ('2024-03-10', 'd', 'com.a', 'p', 0), "
        "('2024-03-10', 'd', 'com.a', NULL, 50), ('2024-03-11', 'd', 'com.b', NULL, 30), "
        "('2024-03-11', 'd', 'com.b', 'p', -40), ('2024-03-12', 'd', 'com.c', NULL, 0), "
        "('2024-03-13', 'd', 'com.d', NULL, 99)");
    // Traces: com.a sums 0 + 50 = 50 and stays; com.b sums 30 − 40 = −10 and com.c sums 0, both
    // dropped; com.d's day is past the range.
    EXPECT_EQ(usage(DayRange{"2024-03-10", "2024-03-12"}),
              (std::vector<AppUsage>{{"com.a", "com.a", 50}}));
    // A range whose first day is after its last gives nothing.
    EXPECT_TRUE(usage(DayRange{"2024-03-12", "2024-03-10"}).empty());
}

TEST_F(ActivityQueriesTest, DailyTotalsComeFromRollups) {
    database.exec(
        "INSERT INTO daily_rollup VALUES ('2024-03-10', 'd', 'com.a', NULL, 10), "
        "('2024-03-10', 'e', 'com.a', 'p', 5), ('2024-03-10', 'd', 'com.b', NULL, 7), "
        "('2024-03-11', 'd', 'com.b', NULL, 1)");
    auto totals = [&](std::optional<std::string> app, DayRange days) {
        return database.read(
            [&](db::Connection& db) { return ActivityQueries::dailyTotals(db, app, days); });
    };
    using Totals = ActivityQueries::DayTotals;
    // All apps: the 10th adds every row of that day, whatever the second and fourth columns, 10 +
    // 5 + 7 = 22.
    EXPECT_EQ(totals(std::nullopt, {"2024-03-10", "2024-03-11"}),
              (Totals{{"2024-03-10", 22}, {"2024-03-11", 1}}));
    // For com.a, 10 + 5 = 15; the 11th has no com.a row and is left out rather than given 0.
    EXPECT_EQ(totals("com.a", {"2024-03-10", "2024-03-11"}), (Totals{{"2024-03-10", 15}}));
    EXPECT_TRUE(totals(std::nullopt, {"2024-04-01", "2024-04-30"}).empty());
    EXPECT_TRUE(totals(std::nullopt, {"2024-03-11", "2024-03-10"}).empty());

    // Per app, each app keyed to only the days it has rows on.
    auto byApp = database.read([](db::Connection& db) {
        return ActivityQueries::dailyTotalsByApp(db, {"2024-03-10", "2024-03-11"});
    });
    EXPECT_EQ(byApp,
              (std::map<std::string, Totals>{{"com.a", {{"2024-03-10", 15}}},
                                             {"com.b", {{"2024-03-10", 7}, {"2024-03-11", 1}}}}));
}

TEST_F(ActivityQueriesTest, TimelineRowsAreClippedOrderedAndTolerateUnknownTypes) {
    const double nine = kMarch10 + 9 * kHour;
    // Runs 09:50–10:10, so it is cut at 10:00 to 600 s.
    auto late = segment("late", "com.a", nine + 3000, 1200);
    late.projectID = "p";
    auto odd = segment("odd", "com.b", nine + 100, 10);
    auto tomb = segment("tomb", "com.a", nine + 200, 10);
    tomb.deleted = true;
    // 'early' runs 08:55–09:05 and is cut to 300 s from 09:00; the deleted 'tomb' never appears.
    database.insert({late, odd, segment("early", "com.a", nine - 300, 600), tomb});
    // A context type the reader does not know; the row still comes back, its type empty and its
    // value kept.
    database.exec("UPDATE activity_segment SET context_type = 'video' WHERE id = 'odd'");

    // Rows come ordered by start.
    auto rows = timeline(interval(nine, nine + kHour));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, "early");
    EXPECT_EQ(secondsSince1970(rows[0].startedAt), nine);
    EXPECT_EQ(rows[0].duration(), 300);
    EXPECT_EQ(rows[1].id, "odd");
    EXPECT_EQ(rows[1].contextType, std::nullopt);
    EXPECT_EQ(rows[1].contextValue, "https://example.com/a");
    EXPECT_EQ(rows[2].id, "late");
    EXPECT_EQ(secondsSince1970(rows[2].endedAt), nine + kHour);
    EXPECT_EQ(rows[2].duration(), 600);
    EXPECT_EQ(rows[2].contextType, ContextType::url);
    EXPECT_EQ(rows[2].projectID, "p");
    // With no app row for com.a, its id is used as name.
    EXPECT_EQ(rows[2].appName, "com.a");

    EXPECT_EQ(timeline(interval(nine, nine + kHour), "com.b").size(), 1u);
    auto ids = database.read([&](db::Connection& db) {
        return ActivityQueries::segmentIDs(db, "com.a", interval(nine, nine + kHour));
    });
    // The test relies on no order of ids and sorts them before comparing.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"early", "late"}));
}

// The interval statements bound `started_at` from below because no segment lasts longer than a
// 25-hour day; the statements without that bound must give exactly the same rows.
TEST_F(ActivityQueriesTest, TheLowerStartBoundChangesNoResult) {
    // A fixed seed, so every run stores and probes the same rows.
    std::mt19937_64 random(7);
    std::vector<ActivitySegment> segments;
    // Zero, a fraction, an hour, half a day, a second short of a day and 90000 s, the 25-hour
    // longest day.
    const double lengths[] = {0, 1, 59.5, 3600, 43200, 86399, 90000};
    for (int i = 0; i < 600; ++i) {
        double start = kMarch10 + static_cast<double>(random() % (10 * 86400));
        // Every third segment takes one of those lengths; the rest last up to 5000 s.
        double length = i % 3 == 0 ? lengths[random() % 7] : static_cast<double>(random() % 5000);
        auto s = segment("s" + std::to_string(i), "com.app" + std::to_string(random() % 5), start,
                         length);
        s.deleted = random() % 10 == 0;
        segments.push_back(s);
    }
    // Exactly one longest day before, at and after the boundaries of the probes below.
    const double probe = kMarch10 + 5 * kDay;
    // Segments of exactly 90000 s ending at the probe's start or a thousandth of a second past it,
    // where a bound 25 hours back is met exactly.
    for (double start : {probe - 90000, probe - 90000 + 0.001, probe - 89999.999}) {
        segments.push_back(
            segment("edge" + std::to_string(segments.size()), "com.edge", start, 90000));
    }
    database.insert(segments);

    // Usage ends each segment where the day totals end it.
    const std::string countedEnd = Rollups::countedEnd();
    const std::string unboundedUsage =
        "SELECT s.app_id AS app_id,\n"
        "       COALESCE(a.name, s.app_id) AS name,\n"
        "       SUM(MIN(" +
        countedEnd +
        ", :end) - MAX(s.started_at, :start)) AS seconds\n"
        "FROM activity_segment s\n"
        "LEFT JOIN app a ON a.id = s.app_id\n"
        "WHERE s.deleted = 0\n"
        "  AND " +
        countedEnd +
        " > :start\n"
        "  AND s.started_at < :end\n"
        "  AND (:excluded IS NULL OR s.id != :excluded)\n"
        "GROUP BY s.app_id\n"
        "ORDER BY seconds DESC, name";
    // The timeline reference filters on the raw ended_at, not the capped end.
    const std::string unboundedTimeline =
        "SELECT s.id FROM activity_segment s\n"
        "LEFT JOIN app a ON a.id = s.app_id\n"
        "WHERE s.deleted = 0\n"
        "  AND s.ended_at > :start\n"
        "  AND s.started_at < :end\n"
        "  AND (:app IS NULL OR s.app_id = :app)";
    const std::string unboundedIDs =
        "SELECT id FROM activity_segment\n"
        "WHERE deleted = 0 AND app_id = ? AND ended_at > ? AND started_at < ?\nORDER BY id";

    // Three fixed probes on the edge segments' boundaries, one half a millisecond early; forty
    // random ones start up to a day before March 10 and last up to three days, sometimes zero.
    std::vector<DateInterval> probes = {interval(probe, probe + 1), interval(probe, probe + kDay),
                                        interval(probe - 0.0005, probe + 60)};
    for (int i = 0; i < 40; ++i) {
        double start = kMarch10 + static_cast<double>(random() % (11 * 86400)) - 86400;
        probes.push_back(interval(start, start + static_cast<double>(random() % (3 * 86400))));
    }
    int nonEmpty = 0;
    for (const auto& i : probes) {
        const double start = secondsSince1970(i.start), end = secondsSince1970(i.end);
        database.read([&](db::Connection& db) {
            auto expected = db::prepare(
                db, unboundedUsage,
                db::NamedArguments{{":start", start}, {":end", end}, {":excluded", db::Value{}}});
            std::vector<AppUsage> reference;
            while (expected.executeStep()) {
                reference.push_back({expected.getColumn(0).getString(),
                                     expected.getColumn(1).getString(),
                                     expected.getColumn(2).getDouble()});
            }
            // Compared in order too, since the reference also sorts by seconds, then name.
            EXPECT_EQ(ActivityQueries::appUsage(db, i, std::nullopt), reference);
            nonEmpty += !reference.empty();

            for (std::optional<std::string> app :
                 {std::optional<std::string>(), std::optional<std::string>("com.edge")}) {
                auto st =
                    db::prepare(db, unboundedTimeline,
                                db::NamedArguments{
                                    {":start", start}, {":end", end}, {":app", db::argument(app)}});
                std::vector<std::string> ids;
                while (st.executeStep()) ids.push_back(st.getColumn(0).getString());
                std::vector<std::string> got;
                for (const auto& r : ActivityQueries::timelineSegments(db, i, app)) {
                    got.push_back(r.id);
                }
                // Only the set of ids must match here; the timeline's order is checked in another
                // test.
                std::sort(got.begin(), got.end());
                std::sort(ids.begin(), ids.end());
                EXPECT_EQ(got, ids);
            }

            // segmentIDs against plain SQL on the raw ended_at, for one random app and for the
            // edge app.
            for (std::string app : {"com.app1", "com.edge"}) {
                auto ids = ActivityQueries::segmentIDs(db, app, i);
                std::sort(ids.begin(), ids.end());
                EXPECT_EQ(ids, db::fetchAll<std::string>(db, unboundedIDs, app, start, end));
            }
        });
    }
    // At least 21 of the 43 probes must find usage, or the comparison would show little.
    EXPECT_GT(nonEmpty, 20);
}

TEST_F(ActivityQueriesTest, RecentSegmentsAndAppsLeaveOutDeletedRows) {
    auto gone = segment("gone", "com.a", kMarch10 + 10, 60);
    gone.deleted = true;
    // 'before' starts half a second before the cutoff and is left out; 'at' starts exactly on it
    // and counts.
    database.insert({segment("before", "com.a", kMarch10 - 0.5, 60),
                     segment("at", "com.a", kMarch10, 60), gone,
                     segment("later", "com.b", kMarch10 + kDay, 60)});
    // com.c's app row is deleted, so liveApps gives only the other two, Zebra before apple.
    database.exec(
        "INSERT INTO app (id, name, first_seen, last_seen, device_id, created_at, updated_hlc, "
        "deleted) VALUES ('com.a', 'apple', 0, 0, 'd', 0, '', 0), "
        "('com.b', 'Zebra', 0, 0, 'd', 0, '', 0), ('com.c', 'Gone', 0, 0, 'd', 0, '', 1)");

    auto recent = database.read([](db::Connection& db) {
        return ActivityQueries::segmentsStartedSince(db, dateFromSecondsSince1970(kMarch10));
    });
    std::set<std::string> ids;
    for (const auto& s : recent) ids.insert(s.id);
    EXPECT_EQ(ids, (std::set<std::string>{"at", "later"}));

    auto apps = database.read([](db::Connection& db) { return ActivityQueries::liveApps(db); });
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].name, "Zebra");
    EXPECT_EQ(apps[1].name, "apple");
}

// Another program, or a damaged file, may leave bytes that are not UTF-8 in any text column:
// every reader hands out U+FFFD in their place.
TEST_F(ActivityQueriesTest, TextLeavesTheDatabaseAsValidUtf8) {
    database.insert({segment("s", "placeholder", kMarch10 + 60, 600)});
    const std::string bad = "CAST(X'41FF42' AS TEXT)";
    // Every text column of the segment is set to the same bytes, which are not valid UTF-8.
    database.exec("UPDATE activity_segment SET app_id = " + bad + ", context_type = " + bad +
                  ", context_value = " + bad + ", context_domain = " + bad +
                  ", context_root = " + bad + ", window_title = " + bad + ", project_id = " + bad);
    database.exec(
        "INSERT INTO app (id, name, first_seen, last_seen, device_id, created_at, updated_hlc) "
        "VALUES (" +
        bad + ", " + bad + ", 0, 0, 'd', 0, '')");
    // Rebuilt after the bytes are in place, so the day figures carry the damaged app id too.
    database->pool().write([](db::Connection& db) { Rollups::rebuildAll(db); });
    const std::string repaired = "A\uFFFDB";
    const DateInterval day = interval(kMarch10, kMarch10 + kDay);
    const DayRange days{"2024-03-10", "2024-03-10"};
    database.read([&](db::Connection& db) {
        // One segment of 600 s, its id and name both given back with the invalid byte replaced.
        const std::vector<AppUsage> usage{{repaired, repaired, 600}};
        EXPECT_EQ(ActivityQueries::appUsage(db, day, std::nullopt), usage);
        EXPECT_EQ(ActivityQueries::appUsage(db, days), usage);
        EXPECT_EQ(ActivityQueries::dailyTotalsByApp(db, days).begin()->first, repaired);
        const auto rows = ActivityQueries::timelineSegments(db, day, std::nullopt);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].appID, repaired);
        EXPECT_EQ(rows[0].appName, repaired);
        // A type made of damaged text is no known type and comes back empty.
        EXPECT_EQ(rows[0].contextType, std::nullopt);
        for (const auto& text : {rows[0].contextValue, rows[0].contextDomain, rows[0].contextRoot,
                                 rows[0].windowTitle, rows[0].projectID}) {
            EXPECT_EQ(text, repaired);
        }
        // Search finds the row by a character that is still readable.
        const auto found = ActivitySearch::search(db, "A", 10);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].appID, repaired);
        EXPECT_EQ(found[0].appName, repaired);
        EXPECT_EQ(found[0].value, repaired);
        EXPECT_EQ(found[0].title, repaired);
    });
}

TEST_F(ActivityQueriesTest, ContextBreakdownGroupsTheAppsTimeline) {
    // 'a' keeps the helper's default context, whose URL the first item shows; 'b' gets another URL
    // on the same domain.
    auto a = segment("a", "com.browser", kMarch10, 60);
    auto b = segment("b", "com.browser", kMarch10 + 100, 30);
    b.contextValue = "https://example.com/b";
    database.insert({a, b, segment("c", "com.other", kMarch10, 500)});
    auto groups = database.read([&](db::Connection& db) {
        // From 10 s past midnight: 'a' (0–60 s) counts 50 and 'b' 30, 80 in one domain group; 'c'
        // belongs to another app.
        return ActivityQueries::contextBreakdown(db, "com.browser",
                                                 interval(kMarch10 + 10, kMarch10 + kDay));
    });
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].key, "example.com");
    EXPECT_EQ(groups[0].seconds, 80);
    ASSERT_EQ(groups[0].items.size(), 2u);
    // Items come with the most seconds first.
    EXPECT_EQ(groups[0].items[0].value, "https://example.com/a");
    EXPECT_EQ(groups[0].items[0].seconds, 50);
}

// The breakdown sums the app's rows as they stream, reading only their times and contexts: it
// must give what grouping the whole timeline rows gives, at the period's edges, without deleted
// rows, with and without titles.
TEST_F(ActivityQueriesTest, TheStreamedBreakdownEqualsGroupingTheTimelineRows) {
    const double nine = kMarch10 + 9 * kHour;
    struct Row {
        std::string id;
        double start;
        double seconds;
        std::optional<ContextType> type;
        std::optional<std::string> value, domain, root, title;
        bool deleted = false;
        std::string app = "com.b";
    };
    const auto url = ContextType::url;
    const auto file = ContextType::file;
    // Against 09:00–10:00: before-start is cut to 300 s, past-end to 100 s, and both fall on the
    // first URL (400 s); untitled adds 60, title-is-label 30, so a.example sums 490.
    const std::vector<Row> rows = {
        {"before-start", nine - 600, 900, url, "https://a.example/1", "a.example", {}, "One"},
        {"deleted", nine + 60, 600, url, "https://a.example/1", "a.example", {}, "Gone", true},
        {"untitled", nine + 700, 60, url, "https://a.example/2", "a.example", {}, {}},
        {"title-is-label", nine + 800, 30, url, "https://a.example/3", "a.example", {},
         "https://a.example/3"},
        {"no-domain", nine + 850, 20, url, "https://b.example/", {}, {}, "B"},
        {"no-root", nine + 900, 60, file, "/home/u/p/x.txt", {}, {}, "x.txt"},
        {"rooted", nine + 1000, 60, file, "/home/u/p/sub/y.txt", {}, "/home/u/p", "y.txt"},
        {"title-only", nine + 1100, 120, ContextType::title, {}, {}, {}, "Inbox"},
        {"no-details", nine + 1300, 30, std::nullopt, {}, {}, {}, {}},
        {"other-app", nine + 1400, 500, url, "https://a.example/1", "a.example", {}, "Other", false,
         "com.c"},
        {"past-end", nine + kHour - 100, 600, url, "https://a.example/1", "a.example", {}, "Later"},
    };
    std::vector<ActivitySegment> stored;
    for (const auto& r : rows) {
        auto s = segment(r.id, r.app, r.start, r.seconds);
        s.contextType = r.type;
        s.contextValue = r.value;
        s.contextDomain = r.domain;
        s.contextRoot = r.root;
        s.windowTitle = r.title;
        s.deleted = r.deleted;
        stored.push_back(s);
    }
    database.insert(stored);
    const DateInterval hour = interval(nine, nine + kHour);

    const auto streamed = database.read(
        [&](db::Connection& db) { return ActivityQueries::contextBreakdown(db, "com.b", hour); });
    // Both paths must give the same groups for the same app and hour.
    EXPECT_EQ(streamed, ContextBreakdown::group(timeline(hour, "com.b")));
    ASSERT_FALSE(streamed.empty());
    // Clipped at both edges, the latest differing title kept, the deleted row's left out.
    EXPECT_EQ(streamed[0].key, "a.example");
    EXPECT_EQ(streamed[0].seconds, 300 + 100 + 60 + 30);
    // The first URL keeps the later of its two titles, 'Later'; a title equal to its URL is not
    // kept as a title.
    EXPECT_EQ(streamed[0].items[0],
              (ContextItem{url, "https://a.example/1", "Later", 400}));
    EXPECT_EQ(streamed[0].items[1], (ContextItem{url, "https://a.example/2", std::nullopt, 60}));
    EXPECT_EQ(streamed[0].items[2], (ContextItem{url, "https://a.example/3", std::nullopt, 30}));
}

// A stored end in the year 3000 counts up to the end of its day, as in the rollups, whatever the
// clock says. An end before the start counts nothing, in every figure.
TEST_F(ActivityQueriesTest, FiguresCountNoSegmentBeyondItsDayOrBelowZero) {
    const double year3000 = 32503680000;
    // 06:35 on the 10th, so the runaway's own day gives it 86400 − 23700 = 62700 s up to midnight.
    const double runawayStart = kMarch10 + 6 * kHour + 35 * 60;
    // 'backwards' ends five hours before it starts.
    database.insert({segment("runaway", "com.a", runawayStart, year3000 - runawayStart),
                     segment("backwards", "com.b", kMarch10 + 8 * kHour, -5 * kHour),
                     segment("fine", "com.b", kMarch10 + 9 * kHour, kHour)});
    const DateInterval today = interval(kMarch10, kMarch10 + kDay);

    const std::vector<AppUsage> wholeDay = {{"com.a", "com.a", kDay - (6 * kHour + 35 * 60)},
                                            {"com.b", "com.b", kHour}};
    EXPECT_EQ(database.read([&](db::Connection& db) {
        return ActivityQueries::appUsage(db, today, std::nullopt);
    }),
              wholeDay);
    // Up to 07:00 the runaway counts only 06:35–07:00, 25 minutes.
    EXPECT_EQ(database.read([&](db::Connection& db) {
        return ActivityQueries::appUsage(db, interval(kMarch10, kMarch10 + 7 * kHour),
                                         std::nullopt);
    }),
              (std::vector<AppUsage>{{"com.a", "com.a", 25 * 60}}));

    const auto rows = database.read([&](db::Connection& db) {
        return ActivityQueries::timelineSegments(db, today, std::nullopt);
    });
    std::map<std::string, double> lengths;
    // 'backwards' still shows in the timeline, with a length of 0; the runaway is cut at midnight.
    for (const auto& row : rows) lengths[row.id] = row.duration();
    EXPECT_EQ(lengths, (std::map<std::string, double>{
                           {"backwards", 0}, {"fine", kHour}, {"runaway", wholeDay[0].seconds}}));

    const auto contexts = database.read([&](db::Connection& db) {
        return ActivityQueries::contextBreakdown(db, "com.b", today);
    });
    ASSERT_EQ(contexts.size(), 1u);
    EXPECT_EQ(contexts[0].seconds, kHour);
    // Read one by one over a week, it ends where the day totals end it.
    const auto week = database.read([&](db::Connection& db) {
        // Over a week the runaway still stops at the end of its own day, not at the week's end.
        return ActivityQueries::contextBreakdown(db, "com.a",
                                                 interval(kMarch10, kMarch10 + 7 * kDay));
    });
    ASSERT_EQ(week.size(), 1u);
    EXPECT_EQ(week[0].seconds, wholeDay[0].seconds);

    // Search gives each app the same capped seconds.
    std::map<std::string, double> found;
    for (const auto& result : database.read(
             [&](db::Connection& db) { return ActivitySearch::search(db, "Example", 10); })) {
        found[result.appID] = result.seconds;
    }
    EXPECT_EQ(found,
              (std::map<std::string, double>{{"com.a", wholeDay[0].seconds}, {"com.b", kHour}}));

    // The rollups give the same day totals as the interval.
    EXPECT_EQ(usage(DayRange{"2024-03-10", "2024-03-10"}), wholeDay);
}

}  // namespace
}  // namespace kelto
