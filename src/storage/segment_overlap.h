#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/date.h"
#include "db/query.h"

// The one statement fragment for "the live segments that overlap an interval", and the one
// way every figure counts a segment's seconds.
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

// The seconds of the segment "s" from `from` to `to`, taken as ending at `end` (SQL
// expressions), never negative: an end far in the future or before the start counts only what
// lies between them.
std::string clippedSeconds(std::string_view from, std::string_view to,
                           std::string_view end = "s.ended_at");

// :start, :end and :earliest of the interval, in seconds since 1970.
db::NamedArguments arguments(const DateInterval& interval);

// Segments that start in [from, until); none: open on that side. One part of a read split by
// start time.
struct Starts {
    std::optional<double> from;
    std::optional<double> until;
    bool operator==(const Starts&) const = default;
};

// arguments(interval) with :end and :earliest narrowed to the starts.
db::NamedArguments arguments(const DateInterval& interval, const Starts& starts);

// A segment read whole, cut to the interval: its start into the interval, its end to the
// interval's end, never before its start. The clock plays no part, as in the daily totals.
DateInterval clipped(double startedAt, double endedAt, const DateInterval& interval);

}  // namespace kelto::SegmentOverlap
