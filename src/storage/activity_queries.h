#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/activity_segment.h"
#include "core/date.h"
#include "core/day_key.h"
#include "core/tracked_app.h"
#include "db/query.h"
#include "storage/app_usage.h"
#include "storage/context_breakdown.h"
#include "storage/segment_overlap.h"
#include "storage/segment_view.h"
#include "storage/timeline_segment.h"

// The read side of recorded activity. Each query runs on the connection of the caller's read
// and throws the database's errors. Exact intervals are half-open and read live segments,
// clipped to the interval, none shorter than zero, as the daily totals count them: a stored end
// is never cut at the clock, and a segment read one by one ends where the day totals end it
// (Rollups::countedEnd). Whole days read the daily rollups.
namespace kelto::ActivityQueries {

// Seconds per day key.
using DayTotals = std::map<std::string, double>;

// Seconds per app in the interval, each segment ended where the day totals end it, most first,
// then by name; `excludingSegment` is left out (the open segment that the caller adds itself).
std::vector<AppUsage> appUsage(db::Connection& db, const DateInterval& interval,
                               const std::optional<std::string>& excludingSegment);
// Rollup seconds per app over the days; apps whose sum is not positive are left out.
std::vector<AppUsage> appUsage(db::Connection& db, const DayRange& days);

// Rollup seconds per day of one app (or all); days without rollups are absent.
DayTotals dailyTotals(db::Connection& db, const std::optional<std::string>& appID,
                      const DayRange& days);
// Rollup seconds per app and day.
std::map<std::string, DayTotals> dailyTotalsByApp(db::Connection& db, const DayRange& days);

// Ids of the app's live segments that overlap the interval, in no particular order.
std::vector<std::string> segmentIDs(db::Connection& db, const std::string& appID,
                                    const DateInterval& interval);
// The same segments' rowids.
std::vector<std::int64_t> segmentRows(db::Connection& db, const std::string& appID,
                                      const DateInterval& interval);

// Called with each segment a reader streams; the view is valid during the call only.
using SegmentVisitor = std::function<void(const SegmentView&)>;

// What a streamed segment carries: everything, or only its times and context (no ids, names or
// project), which reads a long period markedly faster.
enum class SegmentFields { all, timesAndContext };

// Live segments overlapping the interval, clipped to it, by start, of one app (or all),
// streamed: a long period is summed without keeping its rows. Only those that start within
// `starts`: one part of a read split by start time.
void visitSegments(db::Connection& db, const DateInterval& interval,
                   const std::optional<std::string>& appID, SegmentFields fields,
                   const SegmentVisitor& visit, const SegmentOverlap::Starts& starts = {});
// The same, of the segments counted for one of the projects; none without projects.
void visitProjectSegments(db::Connection& db, const DateInterval& interval,
                          const std::set<std::string>& projectIDs,
                          const SegmentVisitor& visit);

// Live segments overlapping the interval, clipped to it, by start.
std::vector<TimelineSegment> timelineSegments(db::Connection& db, const DateInterval& interval,
                                              const std::optional<std::string>& appID);
// The same, of the segments counted for one of the projects; none without projects.
std::vector<TimelineSegment> projectTimelineSegments(db::Connection& db,
                                                     const DateInterval& interval,
                                                     const std::set<std::string>& projectIDs);

// Live segments that started at or after `since`, whole, in no particular order.
std::vector<ActivitySegment> segmentsStartedSince(db::Connection& db, Date since);

// Apps not deleted, by name in byte order (upper case first).
std::vector<TrackedApp> liveApps(db::Connection& db);

// The app's contexts in the interval, grouped.
std::vector<ContextGroup> contextBreakdown(db::Connection& db, const std::string& appID,
                                           const DateInterval& interval);

}  // namespace kelto::ActivityQueries
