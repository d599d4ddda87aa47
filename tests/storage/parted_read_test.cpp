/*
 * Checks how readParts splits an interval into parts bounded by start times. With a pool opened
 * from a file and a long elapsed span, the cuts fall on whole days counted from the interval's
 * start, and the first and last parts are open. Short spans, spans not yet begun, in-memory pools
 * and no pool give a single part.
 */
#include <gtest/gtest.h>

#include "db/test_support.h"
#include "storage/parted_read.h"

namespace kelto {
namespace {

TEST(PartedRead, SplitsTheElapsedSpanIntoWholeDaysFromTheStart) {
    db::testing::TemporaryFolder folder;
    auto onDisk = db::Pool::open(folder.path() / "parts.sqlite");
    auto inMemory = db::Pool::inMemory();
    const double day = 86400;
    const double start = 1'700'000'000;
    // Turns a number of days after start into a Date, where fractions fall inside a day, so 15.5
    // lies halfway between days 15 and 16.
    const auto at = [&](double days) { return dateFromSecondsSince1970(start + days * day); };
    using Starts = SegmentOverlap::Starts;
    const struct {
        const char* name;
        db::Pool* pool;
        DateInterval interval;
        Date now;
        // Each expected part is a pair of start bounds in which std::nullopt leaves that side
        // open, and {{}} is one part that is open on both sides.
        std::vector<Starts> parts;
    } cases[] = {
        {"a past year: four parts", onDisk.get(), {at(0), at(365)}, at(400),
         {{std::nullopt, start + 91 * day},
          {start + 91 * day, start + 182 * day},
          {start + 182 * day, start + 273 * day},
          {start + 273 * day, std::nullopt}}},
        {"the current month: up to now, the last part open", onDisk.get(), {at(0), at(31)},
         at(15.5), {{std::nullopt, start + 7 * day}, {start + 7 * day, std::nullopt}}},
        {"the same month later that day: the same parts", onDisk.get(), {at(0), at(31)},
         at(15.9), {{std::nullopt, start + 7 * day}, {start + 7 * day, std::nullopt}}},
        {"a week: one part", onDisk.get(), {at(0), at(7)}, at(400), {{}}},
        {"nothing elapsed yet: one part", onDisk.get(), {at(0), at(365)}, at(-1), {{}}},
        {"in memory: one part", inMemory.get(), {at(0), at(365)}, at(400), {{}}},
        {"no pool: one part", nullptr, {at(0), at(365)}, at(400), {{}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readParts(c.pool, c.interval, c.now), c.parts) << c.name;
    }
}

}  // namespace
}  // namespace kelto
