/*
 * Arranges heatmap cells into weeks of seven weekday places and formats their labels. byWeek maps
 * each week number to the cell indexes at its weekday rows. allWeeks spreads that over every week
 * from 0 to the largest, and presentWeeks keeps only the occupied weeks in ascending order.
 */
#include "mainwindow/reports/heatmap_grid.h"

#include <algorithm>
#include <map>

#include "shell/kit/formatting.h"
#include "shell/kit/qt_text.h"

namespace kelto::HeatmapGrid {
namespace {

// The first cell of each weekday row of each week, keyed by week.
std::map<std::int64_t, Week> byWeek(const std::vector<HeatmapCell>& cells) {
    std::map<std::int64_t, Week> weeks;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const HeatmapCell& cell = cells[i];
        // A cell with a weekday outside 0 to 6 gets no place.
        if (cell.weekday < 0 || cell.weekday > 6) continue;
        auto& place = weeks[cell.week][std::size_t(cell.weekday)];
        // When two cells share a place, the first one keeps it.
        if (!place) place = i;
    }
    return weeks;
}

}  // namespace

std::vector<Week> allWeeks(const std::vector<HeatmapCell>& cells) {
    // Starting at 0 gives one empty week when there are no cells. Cells in weeks 0 and 2 give
    // three weeks, with week 1 empty.
    std::int64_t last = 0;
    for (const HeatmapCell& cell : cells) last = std::max(last, cell.week);
    const auto weeks = byWeek(cells);
    std::vector<Week> out(std::size_t(last + 1));
    for (const auto& [week, places] : weeks) {
        // Negative weeks have no slot and are dropped.
        if (week >= 0) out[std::size_t(week)] = places;
    }
    return out;
}

std::vector<Week> presentWeeks(const std::vector<HeatmapCell>& cells) {
    std::vector<Week> out;
    // Unlike allWeeks, this keeps negative weeks, and they come first.
    for (const auto& [week, places] : byWeek(cells)) out.push_back(places);
    return out;
}

QString cellHelp(const HeatmapCell& cell, const Calendar& calendar) {
    return kit::format::date(cell.date, "EEEdMMM", calendar) + QStringLiteral(": ") +
           kit::format::duration(cell.seconds);
}

std::vector<MonthLabel> monthLabels(const std::vector<HeatmapCell>& cells, const Calendar& calendar) {
    std::vector<MonthLabel> labels;
    for (const HeatmapCell& cell : cells) {
        // Only a cell that falls on the 1st of a month gets a label.
        if (calendar.components(cell.date).day == 1) {
            labels.push_back({cell.week, kit::format::date(cell.date, "MMM", calendar)});
        }
    }
    return labels;
}

std::array<QString, 7> weekdaySymbols(const Calendar& calendar) {
    std::array<QString, 7> out;
    const auto symbols = HeatmapLayout::weekdaySymbols(calendar);
    for (std::size_t i = 0; i < out.size() && i < symbols.size(); ++i) out[i] = kit::qtext(symbols[i]);
    return out;
}

std::array<QString, 7> yearRowLabels(const Calendar& calendar) {
    std::array<QString, 7> out = weekdaySymbols(calendar);
    for (std::size_t row : {0, 2, 4, 6}) out[row].clear();
    return out;
}

std::int64_t shade(std::int64_t level) { return std::clamp<std::int64_t>(level, 0, 4); }

}  // namespace kelto::HeatmapGrid
