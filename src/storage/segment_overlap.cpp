#include "storage/segment_overlap.h"

#include <algorithm>

#include "storage/segment_limits.h"

namespace kelto::SegmentOverlap {

std::string clippedSeconds(std::string_view from, std::string_view to) {
    return "MAX(0, MIN(s.ended_at, " + std::string(to) + ") - MAX(s.started_at, " +
           std::string(from) + "))";
}

db::NamedArguments arguments(const DateInterval& interval) {
    const double start = secondsSince1970(interval.start);
    return {{":start", start},
            {":end", secondsSince1970(interval.end)},
            {":earliest", start - kLongestSegmentSeconds}};
}

db::NamedArguments arguments(const DateInterval& interval, Date now) {
    auto out = arguments(interval);
    out.emplace_back(":now", secondsSince1970(now));
    return out;
}

DateInterval clipped(double startedAt, double endedAt, const DateInterval& interval, Date now) {
    const Date start = std::max(dateFromSecondsSince1970(startedAt), interval.start);
    const Date end = std::min({dateFromSecondsSince1970(endedAt), interval.end, now});
    return {start, std::max(start, end)};
}

}  // namespace kelto::SegmentOverlap
