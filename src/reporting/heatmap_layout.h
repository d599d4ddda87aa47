#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"

namespace kelto {

// One day of a heatmap: its week column, weekday row and shade.
struct HeatmapCell {
    Date date;  // the start of the day; also the cell's identity
    double seconds = 0;
    std::int64_t week = 0;     // counted from the week of the first day
    std::int64_t weekday = 0;  // 0...6 from the calendar's first weekday
    std::int64_t level = 0;    // 0...4

    Date id() const { return date; }
    bool operator==(const HeatmapCell&) const = default;
};

namespace HeatmapLayout {

// One cell per day of the interval, in day order; `daily` maps day keys to seconds.
std::vector<HeatmapCell> cells(DateInterval interval, const std::map<std::string, double>& daily,
                               const Calendar& calendar);
// The seven very short stand-alone weekday names of the calendar's locale, in row order.
std::vector<std::string> weekdaySymbols(const Calendar& calendar);
// 0 without time; otherwise 1...4 by quarters of the maximum, the maximum itself being 4.
std::int64_t level(double seconds, double max);
// The row of a day: 0 for the calendar's first weekday.
std::int64_t weekdayIndex(Date day, const Calendar& calendar);

}  // namespace HeatmapLayout
}  // namespace kelto
