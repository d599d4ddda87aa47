/*
 * Issues increasing stamps: now() and receive() each read the wall clock and replace last_, the
 * only changing state, under the mutex, so every stamp returned is larger than the one before.
 */
#include "core/hybrid_logical_clock.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace kelto {
namespace {

constexpr std::uint16_t kMaxCounter = std::numeric_limits<std::uint16_t>::max();

// The next stamp after (millis, counter); a full counter borrows one millisecond.
HLCTimestamp increment(std::int64_t millis, std::uint16_t counter, const std::string& nodeID) {
    // A full counter moves on one millisecond: (100, 65535) becomes (101, 0), so stamps still
    // increase even though the wall part runs ahead of the clock.
    if (counter == kMaxCounter) return {millis + 1, 0, nodeID};
    return {millis, static_cast<std::uint16_t>(counter + 1), nodeID};
}

}  // namespace

std::int64_t HybridLogicalClock::systemMillis() {
    using namespace std::chrono;
    // duration_cast truncates toward zero.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

HybridLogicalClock::HybridLogicalClock(std::string nodeID, std::optional<HLCTimestamp> last,
                                       WallClock wallClock)
    : nodeID_(std::move(nodeID)),
      wallClock_(std::move(wallClock)),
      last_(last ? *std::move(last) : HLCTimestamp::zero()) {}

HLCTimestamp HybridLogicalClock::now() {
    std::lock_guard lock(mutex_);
    std::int64_t wall = wallClock_();
    if (wall > last_.wallMillis) {
        last_ = {wall, 0, nodeID_};
    } else {
        // A wall clock that stood still or went back still yields a larger stamp: last (100, 3)
        // with wall 99 gives (100, 4).
        last_ = increment(last_.wallMillis, last_.counter, nodeID_);
    }
    return last_;
}

HLCTimestamp HybridLogicalClock::receive(const HLCTimestamp& remote) {
    std::lock_guard lock(mutex_);
    std::int64_t wall = wallClock_();
    std::int64_t m = std::max({last_.wallMillis, remote.wallMillis, wall});
    bool local = m == last_.wallMillis;
    bool fromRemote = m == remote.wallMillis;
    if (local && fromRemote) {
        // The larger counter wins when both sides share the top time: last (100, 2), remote (100,
        // 5), wall 90 gives (100, 6).
        last_ = increment(m, std::max(last_.counter, remote.counter), nodeID_);
    } else if (local) {
        last_ = increment(m, last_.counter, nodeID_);
    } else if (fromRemote) {
        last_ = increment(m, remote.counter, nodeID_);
    } else {
        last_ = {wall, 0, nodeID_};
    }
    return last_;
}

}  // namespace kelto
