#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "core/calendar.h"
#include "reporting/heatmap_layout.h"

namespace kelto {

// How the heatmaps place their days: one column (year) or one line (month) per week, seven
// weekday rows in each, empty places before the first and after the last day.
namespace HeatmapGrid {

// A week's seven places, weekday row 0 to 6: the index of the cell there, or none.
using Week = std::array<std::optional<std::size_t>, 7>;

// The weeks 0 to the largest week of the cells (one empty week when there are no cells), as
// the year heatmap shows them.
std::vector<Week> allWeeks(const std::vector<HeatmapCell>& cells);
// Only the weeks that hold a cell, in ascending order, as the month heatmap shows them.
std::vector<Week> presentWeeks(const std::vector<HeatmapCell>& cells);

// "Mon, Mar 3: 1h 05m": the day and its recorded time, the tooltip and accessible name of a day.
QString cellHelp(const HeatmapCell& cell, const Calendar& calendar);

// A month's abbreviated name over the week of each cell that is a month's first day.
struct MonthLabel {
    std::int64_t week = 0;
    QString text;
    bool operator==(const MonthLabel&) const = default;
};
std::vector<MonthLabel> monthLabels(const std::vector<HeatmapCell>& cells, const Calendar& calendar);

// The year heatmap's row labels: the calendar's weekday symbols on rows 1, 3 and 5 only.
std::array<QString, 7> yearRowLabels(const Calendar& calendar);
// All seven symbols, for the month heatmap's header.
std::array<QString, 7> weekdaySymbols(const Calendar& calendar);

// Levels above 4 are drawn as 4 and below 0 as 0.
std::int64_t shade(std::int64_t level);

}  // namespace HeatmapGrid
}  // namespace kelto
