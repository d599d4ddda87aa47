#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/hlc_timestamp.h"

namespace kelto {

// Issues the stamps of one database. Thread-safe: each step holds the mutex across its
// wall-clock read, so concurrent callers get distinct, strictly increasing stamps.
class HybridLogicalClock {
public:
    using WallClock = std::function<std::int64_t()>;

    // Current time in whole milliseconds since 1970, truncated toward zero.
    static std::int64_t systemMillis();

    explicit HybridLogicalClock(std::string nodeID, std::optional<HLCTimestamp> last = std::nullopt,
                                WallClock wallClock = systemMillis);

    HLCTimestamp now();
    HLCTimestamp receive(const HLCTimestamp& remote);
    const std::string& nodeID() const { return nodeID_; }

private:
    const std::string nodeID_;
    const WallClock wallClock_;
    std::mutex mutex_;
    HLCTimestamp last_;
};

}  // namespace kelto
