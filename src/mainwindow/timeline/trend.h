#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "reporting/period.h"
#include "storage/timeline_segment.h"

namespace kelto {

// One bar of a trend chart or sparkline: the seconds of one clock hour, day or month.
struct TrendBucket {
    Date start;
    double seconds = 0;

    bool operator==(const TrendBucket&) const = default;
};

namespace Trend {

// The bars of a selected period in time order: a day gives one bar per clock hour (23 or 25 on
// a daylight-saving change) filled from the segments; a week or month one bar per day and a
// year one per month, filled from the per-day totals keyed by day key.
std::vector<TrendBucket> buckets(const PeriodSelection& selection,
                                 const std::map<std::string, double>& daily,
                                 const std::vector<TimelineSegment>& segments,
                                 const Calendar& calendar);

}  // namespace Trend
}  // namespace kelto
