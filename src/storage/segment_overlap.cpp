#include "storage/segment_overlap.h"

#include "storage/segment_limits.h"

namespace kelto::SegmentOverlap {

db::NamedArguments arguments(const DateInterval& interval) {
    const double start = secondsSince1970(interval.start);
    return {{":start", start},
            {":end", secondsSince1970(interval.end)},
            {":earliest", start - kLongestSegmentSeconds}};
}

}  // namespace kelto::SegmentOverlap
