#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "core/day_key.h"
#include "db/query.h"
#include "reporting/period.h"
#include "reporting/segment_table.h"
#include "reporting/stat_segment.h"
#include "storage/app_usage.h"

namespace kelto {

// Seconds per project id; none is unassigned time.
using ProjectSeconds = std::map<std::optional<std::string>, double>;

}  // namespace kelto

// The queries of a report: each runs on a connection inside the caller's read and throws the
// database's errors.
namespace kelto::ReportQueries {

// Live segments overlapping the interval, each ended as the day totals end it (Rollups::countedEnd)
// and clipped to the interval, none shorter than zero, in start order.
std::vector<StatSegment> statSegments(db::Connection& db, const DateInterval& interval);
// The same rows with their ids interned.
SegmentTable statSegmentTable(db::Connection& db, const DateInterval& interval);

// Rollup seconds per day and project; groups whose sum is not positive are left out.
std::map<std::string, ProjectSeconds> dailyByProject(db::Connection& db, const DayRange& days);

// The per-app and the per-day-and-project figures of a report from one read of the days'
// rollups: equal to ActivityQueries::appUsage(days) and dailyByProject(days), which group
// and sort the same rows twice in SQL.
struct RollupFigures {
    std::vector<AppUsage> appUsage;
    std::map<std::string, ProjectSeconds> dailyByProject;
    bool operator==(const RollupFigures&) const = default;
};
RollupFigures rollupFigures(db::Connection& db, const DayRange& days);

// The previous period, cut to as many days as have begun in the current one when that one
// holds `now`.
DayRange comparisonDays(const PeriodSelection& selection, Date now, const Calendar& calendar);

// Rollup seconds over the days.
double total(db::Connection& db, const DayRange& days);

// The mean of the same weekday's totals in the eight weeks before `dayStart`, over the days
// with at least a minute; none when there is no such day.
std::optional<double> weekdayAverage(db::Connection& db, Date dayStart, const Calendar& calendar);

}  // namespace kelto::ReportQueries
