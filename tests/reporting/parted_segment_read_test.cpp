/*
 * Checks that PartedSegmentRead, which reads an interval in parts that can run on other pool
 * readers, returns the same segments in the same order as a single ReportQueries::statSegments
 * read. monthOfSegments builds a fresh database file per case. The cases vary the number of
 * readers and the "now" that bounds the parts.
 */
#include <gtest/gtest.h>

#include "core/activity_segment.h"
#include "core/calendar.h"
#include "db/records.h"
#include "db/test_support.h"
#include "reporting/parted_segment_read.h"
#include "reporting/report_queries.h"
#include "storage/schema.h"

namespace kelto {
namespace {

// A month of segments every ten minutes, so that some start exactly where one part ends and
// the next begins and others run across that place, with deleted ones, ones without a
// project, and ones before and after the month.
std::unique_ptr<db::Pool> monthOfSegments(const std::filesystem::path& file, int readers,
                                          const DateInterval& month) {
    // maximumReaderCount caps the pool's read connections. With 1, the reader the test holds is
    // the only one.
    auto pool = db::Pool::open(file, {.prepare = {}, .maximumReaderCount = readers});
    Schema::migrator().migrate(*pool);
    pool->write([&](db::Connection& db) {
        const double first = secondsSince1970(month.start) - 7200;
        const double last = secondsSince1970(month.end) + 3600;
        // One segment every 600 s, from two hours before the month to one hour after. For a 31-day
        // month with no clock change, that is (2678400 + 10800) / 600 = 4482 segments.
        for (int i = 0; first + i * 600 < last; ++i) {
            ActivitySegment s;
            s.id = "s" + std::to_string(i);
            // App ids cycle through app0 to app4.
            s.appID = "app" + std::to_string(i * 7 % 5);
            s.startedAt = dateFromSecondsSince1970(first + i * 600);
            // Every fifth segment lasts 1500 s, longer than the 600 s spacing, so it overlaps the
            // next ones and runs across part boundaries.
            s.endedAt = s.startedAt + (i % 5 == 0 ? 1500.0 : 590.0);
            // Every third segment has no project; the rest alternate between p0 and p1.
            if (i % 3 != 0) s.projectID = "p" + std::to_string(i % 2);
            // Every eleventh is marked deleted, so both reads must treat deleted rows alike.
            s.deleted = i % 11 == 0;
            s.deviceID = "device-1";
            s.updatedHLC = "0";
            db::insert(db, s);
        }
    });
    return pool;
}

TEST(PartedSegmentRead, GivesTheRowsOfOneReadInTheirOrder) {
    const Calendar berlin("Europe/Berlin", "de_DE");
    const DateInterval month{berlin.date(2025, 1, 1), berlin.date(2025, 2, 1)};
    struct Case {
        const char* name;
        int readers;
        Date now;
    } cases[] = {
        {"parts on free readers", 5, berlin.date(2025, 3, 1)},
        {"parts up to now", 5, berlin.date(2025, 1, 20, 13, 5)},
        {"no reader free: every part on the caller's connection", 1, berlin.date(2025, 3, 1)},
    };
    db::testing::TemporaryFolder folder;
    int files = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pool = monthOfSegments(folder.path() / (std::to_string(++files) + ".sqlite"),
                                    c.readers, month);
        const auto whole = pool->read(
            [&](db::Connection& db) { return ReportQueries::statSegments(db, month); });
        // The parted read gets the pool so it can take further readers while the caller's
        // connection is in use; "now" decides where the parts stop.
        const auto parted = pool->read([&](db::Connection& db) {
            return PartedSegmentRead(pool.get(), month, c.now).finish(db).segments();
        });
        // Guards against a trivially equal comparison of two nearly empty results.
        ASSERT_GT(whole.size(), 3000u);
        EXPECT_EQ(parted, whole);
    }
}

}  // namespace
}  // namespace kelto
