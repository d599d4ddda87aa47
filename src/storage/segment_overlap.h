#pragma once

#include <string_view>

#include "core/date.h"
#include "db/query.h"

// The one statement fragment for "the live segments that overlap an interval".
namespace kelto::SegmentOverlap {

// A WHERE condition on `activity_segment` under the alias "s": not deleted, ending after
// :start and starting before :end (touching is not overlapping). The third test changes no
// result: no segment lasts longer than kLongestSegmentSeconds, so one that ends after :start
// started after :earliest. It bounds the index range read, which would otherwise run over all
// history before :end.
inline constexpr std::string_view condition =
    "s.deleted = 0\n"
    "  AND s.ended_at > :start\n"
    "  AND s.started_at < :end\n"
    "  AND s.started_at > :earliest";

// :start, :end and :earliest of the interval, in seconds since 1970.
db::NamedArguments arguments(const DateInterval& interval);

}  // namespace kelto::SegmentOverlap
