/*
 * Turns a selected period into time-ordered chart bars. The private starts helper lists the unit
 * boundaries inside the period's interval. For a day, hourly sums each segment's overlap with
 * every clock hour. For other periods, buckets looks totals up in the per-day map by day key; a
 * year sums each month's run of keys.
 */
#include "mainwindow/timeline/trend.h"

#include <algorithm>

#include "core/day_key.h"

namespace kelto::Trend {
namespace {

// The interval's start, then one unit added each time, while before the interval's end; the
// adding follows daylight-saving changes.
std::vector<Date> starts(CalendarUnit unit, DateInterval interval, const Calendar& calendar) {
    std::vector<Date> result;
    // Each step adds one unit through the calendar, so a daylight-saving day yields 23 or 25 hour
    // starts rather than 24.
    for (Date cursor = interval.start; cursor < interval.end;) {
        result.push_back(cursor);
        const Date next = calendar.adding(unit, 1, cursor);
        // The loop stops if adding a unit fails to move the cursor forward, so a stuck calendar
        // cannot loop forever.
        if (!(next > cursor)) break;
        cursor = next;
    }
    return result;
}

std::vector<TrendBucket> hourly(const std::vector<TimelineSegment>& segments,
                                DateInterval interval, const Calendar& calendar) {
    std::vector<TrendBucket> bars;
    for (Date hour : starts(CalendarUnit::hour, interval, calendar)) {
        const Date hourEnd = calendar.adding(CalendarUnit::hour, 1, hour);
        double seconds = 0;
        for (const auto& s : segments) {
            // The overlap runs from the later start to the earlier end, clamped at zero: a segment
            // from 9:40 to 10:20 adds 1200 seconds to the 10:00 bar, and a segment outside the
            // hour adds nothing.
            seconds += std::max(0.0, secondsBetween(std::max(hour, s.startedAt),
                                                    std::min(hourEnd, s.endedAt)));
        }
        bars.push_back({hour, seconds});
    }
    return bars;
}

}  // namespace

std::vector<TrendBucket> buckets(const PeriodSelection& selection,
                                 const std::map<std::string, double>& daily,
                                 const std::vector<TimelineSegment>& segments,
                                 const Calendar& calendar) {
    const DateInterval interval = selection.interval(calendar);
    std::vector<TrendBucket> bars;
    switch (selection.period) {
        case Period::day:
            return hourly(segments, interval, calendar);
        case Period::week:
        case Period::month:
            for (Date day : starts(CalendarUnit::day, interval, calendar)) {
                // A day with no entry in the map still gets a bar, with zero seconds, so every day
                // start in the interval has one bar.
                auto found = daily.find(DayKey::string(day, calendar));
                bars.push_back({day, found == daily.end() ? 0.0 : found->second});
            }
            return bars;
        case Period::year:
            for (Date month : starts(CalendarUnit::month, interval, calendar)) {
                // Day keys sort by date, so a month's keys are one run starting at its prefix.
                const std::string prefix = DayKey::string(month, calendar).substr(0, 7);
                double seconds = 0;
                // lower_bound on the prefix lands on the month's first key, and the loop stops at
                // the first key that no longer starts with it, so a month with no keys sums to
                // zero.
                for (auto it = daily.lower_bound(prefix);
                     it != daily.end() && it->first.starts_with(prefix); ++it) {
                    seconds += it->second;
                }
                bars.push_back({month, seconds});
            }
            return bars;
    }
    // Reached only for a period value outside the four cases; it gives no bars.
    return bars;
}

}  // namespace kelto::Trend
