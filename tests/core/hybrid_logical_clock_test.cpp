#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "core/date.h"
#include "core/hybrid_logical_clock.h"

namespace kelto {
namespace {

HybridLogicalClock clockAt(std::optional<HLCTimestamp> last, std::int64_t wall) {
    return HybridLogicalClock("own", std::move(last), [wall] { return wall; });
}

TEST(HybridLogicalClock, Now) {
    struct Case {
        HLCTimestamp last;
        std::int64_t wall;
        HLCTimestamp expected;
    } cases[] = {
        {{1000, 3, "x"}, 1000, {1000, 4, "own"}},  {{1000, 3, "x"}, 900, {1000, 4, "own"}},
        {{1000, 3, "x"}, 1001, {1001, 0, "own"}},  {{1000, 65535, "x"}, 1000, {1001, 0, "own"}},
        {{1000, 65535, "x"}, 5, {1001, 0, "own"}}, {{1000, 65534, "x"}, 1000, {1000, 65535, "own"}},
    };
    for (const auto& c : cases) {
        auto clock = clockAt(c.last, c.wall);
        EXPECT_EQ(clock.now(), c.expected) << c.last.description() << " wall " << c.wall;
    }
}

TEST(HybridLogicalClock, StartsAtZeroAndNeverGoesBack) {
    std::int64_t wall = 1700000000000;
    HybridLogicalClock clock("node", std::nullopt, [&] { return wall; });
    EXPECT_EQ(clock.nodeID(), "node");
    EXPECT_EQ(clock.now(), (HLCTimestamp{1700000000000, 0, "node"}));

    HLCTimestamp previous = clock.now();
    for (std::int64_t w : {1700000000000LL, 1600000000000LL, 0LL, 1700000000001LL, 5LL}) {
        wall = w;
        HLCTimestamp next = clock.now();
        EXPECT_LT(previous, next) << w;
        EXPECT_LT(previous.description(), next.description());
        previous = next;
    }

    // A clock whose wall time is before 1970 still moves on from zero.
    auto early = clockAt(std::nullopt, -5);
    EXPECT_EQ(early.now(), (HLCTimestamp{0, 1, "own"}));
}

TEST(HybridLogicalClock, Receive) {
    struct Case {
        HLCTimestamp last;
        std::int64_t wall;
        HLCTimestamp remote;
        HLCTimestamp expected;
    } cases[] = {
        // Remote ahead.
        {{1000, 2, "own"}, 2000, {5000, 7, "other"}, {5000, 8, "own"}},
        // Same millisecond on both sides: the larger counter wins.
        {{1000, 2, "own"}, 900, {1000, 9, "other"}, {1000, 10, "own"}},
        {{1000, 9, "own"}, 900, {1000, 2, "other"}, {1000, 10, "own"}},
        // Local ahead.
        {{1000, 2, "own"}, 900, {800, 9, "other"}, {1000, 3, "own"}},
        // Wall clock alone ahead.
        {{1000, 2, "own"}, 3000, {900, 9, "other"}, {3000, 0, "own"}},
        // Wall clock equal to the remote: the remote counter counts.
        {{1000, 2, "own"}, 5000, {5000, 7, "other"}, {5000, 8, "own"}},
        // Counter overflow borrows a millisecond.
        {{1000, 2, "own"}, 0, {1000, 65535, "other"}, {1001, 0, "own"}},
        {{7000, 65535, "own"}, 0, {10, 0, "other"}, {7001, 0, "own"}},
    };
    for (const auto& c : cases) {
        auto clock = clockAt(c.last, c.wall);
        EXPECT_EQ(clock.receive(c.remote), c.expected) << c.remote.description();
        // The merged stamp is the base of the next local one.
        EXPECT_LT(c.expected, clock.now());
    }
}

TEST(HybridLogicalClock, ConcurrentCallersGetDistinctIncreasingStamps) {
    constexpr int kThreads = 6;
    constexpr int kStamps = 12000;
    // A wall clock standing still: more stamps than one counter holds, so it overflows too.
    HybridLogicalClock clock("n", std::nullopt, [] { return 1000; });

    std::vector<std::vector<HLCTimestamp>> stamps(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kStamps; ++i) {
                stamps[t].push_back(i % 7 == 0 ? clock.receive({1000, 3, "r"}) : clock.now());
            }
        });
    }
    for (auto& thread : threads) thread.join();

    std::set<HLCTimestamp> all;
    for (const auto& perThread : stamps) {
        for (size_t i = 1; i < perThread.size(); ++i) ASSERT_LT(perThread[i - 1], perThread[i]);
        all.insert(perThread.begin(), perThread.end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kStamps));
}

TEST(HybridLogicalClock, SystemMillisIsTheCurrentTime) {
    std::int64_t millis = HybridLogicalClock::systemMillis();
    double now = secondsSince1970(currentDate()) * 1000.0;
    // Sanity only: the same clock in the same unit.
    EXPECT_GT(millis, 1700000000000);
    EXPECT_LE(static_cast<double>(millis), now);
}

}  // namespace
}  // namespace kelto
