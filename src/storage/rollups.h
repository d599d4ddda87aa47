#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "db/query.h"
#include "storage/write_pace.h"

// The daily rollups: per local day, device, app and project, the seconds of the live segments
// that started that day, each counted as countedSeconds counts it. Kept equal to the segments
// inside every write that changes them.
namespace kelto::Rollups {

// The local day of a stored segment; every statement that needs one uses this text, which
// names the same day as ActivitySegment::dayKey().
inline constexpr std::string_view dayExpression =
    "strftime('%Y-%m-%d', started_at + tz_offset, 'unixepoch')";

// Whether a statement keeps only segments the day expression gives a day.
enum class Placed { maybe, always };

// Seconds after its start within which a stored end is counted as recorded whatever its day:
// the day's midnight lies less than a day before the start.
inline constexpr int kRecordedNearStartSeconds = 3599;

// Whether a stored end counts as recorded without asking for its day.
inline bool endsAsRecorded(double startedAt, double endedAt) {
    return endedAt <= startedAt + kRecordedNearStartSeconds;
}

// The end every figure counts of the segment "s" (an alias of activity_segment). A stored end
// up to 25 hours after the segment's own-offset midnight is taken as recorded (a segment that
// crosses a clock change ends at the true midnight, up to 25 hours on); a later one (a clock far
// ahead, a damaged row) is cut at that midnight plus 24 hours, so no day counts more hours than
// it has. The time of the count plays no part: after the clock steps back, work recorded before
// the step lies after "now" and still counts. None for a segment without a day.
// Placed::always gives the same end faster for the segments that have a day (see endsAsRecorded).
std::string countedEnd(Placed placed = Placed::maybe);
// The seconds every daily figure (the rollups, the exported durations, the reports, search)
// counts of the segment "s": from its start to its counted end, never below zero.
std::string countedSeconds(Placed placed = Placed::maybe);

// Replaces the rows of these days (of every device). Keys that are no "yyyy-MM-dd" date lose
// their rows and get none.
void rebuild(const std::set<std::string>& days, db::Connection& db);
// The start before which every segment of the day started, whatever its offset from GMT: a job
// that walks the segments in order of their start has passed the day there. None when the key
// is no "yyyy-MM-dd" date.
std::optional<double> endOfStarts(const std::string& day);
// Raises each stored group of these days (both included) below the sum of its segments to that
// sum: totals an older version counted only up to the clock at the time, short after the clock
// stepped back. Nothing else changes: a group without segments keeps its total (retention
// removed them), and a day without rows stays without (an erasure hides it).
void raiseShortTotals(const std::string& first, const std::string& last, db::Connection& db);
// Segments one unit of raiseShortTotalsStep reads at most, counted by start from 14 hours
// before its first day, unless its one day alone has more.
inline constexpr int kShortTotalsSegmentsPerUnit = 500;
// How long a step of raising short totals takes units: on a busy machine a step of a fixed
// count of segments held the writer for hundreds of milliseconds.
inline const TimeSlice kShortTotalsSlice{std::chrono::milliseconds(10)};
// The start of the last day one unit covers, when its first day starts at `firstDay` (00:00 UTC
// of the key, seconds since 1970) and the segment after its budget starts at `beyond`, or,
// with fewer left, the latest segment starts at `latest`: as many days as keep the unit's window
// of starts below `beyond`, or every day up to the latest; at least the first day, at most
// 9999-12-31.
double shortTotalsLastDay(double firstDay, std::optional<double> beyond, double latest);
// One step of raising every day's short totals, from where the last step stopped (stored in the
// database) over the next days that hold segments, in units of days until `slice` is spent; true
// once every day is done, for good.
bool raiseShortTotalsStep(db::Connection& db, const TimeSlice& slice = kShortTotalsSlice,
                          int segmentsPerUnit = kShortTotalsSegmentsPerUnit);
// Recomputes the whole table. Segments whose day cannot be computed are left out and logged.
void rebuildAll(db::Connection& db);

}  // namespace kelto::Rollups
