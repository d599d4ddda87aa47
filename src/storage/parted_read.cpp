#include "storage/parted_read.h"

#include <algorithm>
#include <cmath>

namespace kelto {
namespace {

constexpr double kDaySeconds = 86400.0;
// A week of rows reads in a few milliseconds: shorter spans are not worth a thread.
constexpr double kShortestPartSeconds = 7 * kDaySeconds;
constexpr int kMostParts = 4;

}  // namespace

std::vector<SegmentOverlap::Starts> readParts(db::Pool* pool, const DateInterval& interval, Date now) {
    // Split the part of the interval that has begun; rows after `now` all fall in the last part.
    const double start = secondsSince1970(interval.start);
    const double end =
        std::min(secondsSince1970(interval.end), std::max(start, secondsSince1970(now)));
    const double span = end - start;
    int count = 1;
    if (pool && !pool->isInMemory() && std::isfinite(span)) {
        count = std::clamp(static_cast<int>(span / kShortestPartSeconds), 1, kMostParts);
    }
    std::vector<SegmentOverlap::Starts> parts;
    // Edges on whole days from the start: the current period keeps its parts from one fetch to
    // the next, so sums made in parts add up in the same order and an unchanged value compares
    // equal.
    std::optional<double> from;
    for (int i = 1; i < count; ++i) {
        const double until = start + std::floor(span * i / count / kDaySeconds) * kDaySeconds;
        parts.push_back({from, until});
        from = until;
    }
    parts.push_back({from, std::nullopt});
    return parts;
}

}  // namespace kelto
