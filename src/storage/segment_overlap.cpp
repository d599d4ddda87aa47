/*
 * Builds the SQL arithmetic that counts a segment's seconds inside bounds, the named arguments for
 * SegmentOverlap::condition, and the matching clip of a read segment in C++.
 */
#include "storage/segment_overlap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "storage/segment_limits.h"

namespace kelto::SegmentOverlap {

// Produces MAX(0, MIN(end, to) - MAX(s.started_at, from)). For example, a segment from 100 to 500
// with bounds 200 and 300 gives 300 - 200 = 100.
std::string clippedSeconds(std::string_view from, std::string_view to, std::string_view end) {
    return "MAX(0, MIN(" + std::string(end) + ", " + std::string(to) + ") - MAX(s.started_at, " +
           std::string(from) + "))";
}

db::NamedArguments arguments(const DateInterval& interval) { return arguments(interval, Starts{}); }

db::NamedArguments arguments(const DateInterval& interval, const Starts& starts) {
    const double start = secondsSince1970(interval.start);
    double end = secondsSince1970(interval.end);
    // For example, a start of 1000000 gives an earliest of 910000. If starts.from is 950000,
    // earliest becomes the double just below 950000. An until beyond the interval's end leaves
    // :end unchanged.
    double earliest = start - kLongestSegmentSeconds;
    // ":end" bounds starts from above, ":earliest" from below (exclusive, so the largest double
    // below `from` lets a segment starting exactly at `from` in).
    if (starts.until) end = std::min(end, *starts.until);
    if (starts.from) {
        earliest = std::max(earliest, std::nextafter(*starts.from, -std::numeric_limits<double>::infinity()));
    }
    return {{":start", start}, {":end", end}, {":earliest", earliest}};
}

// If the segment ends before the interval starts, end falls below start and is raised to it, which
// yields an empty interval at start.
DateInterval clipped(double startedAt, double endedAt, const DateInterval& interval) {
    const Date start = std::max(dateFromSecondsSince1970(startedAt), interval.start);
    const Date end = std::min(dateFromSecondsSince1970(endedAt), interval.end);
    return {start, std::max(start, end)};
}

}  // namespace kelto::SegmentOverlap
