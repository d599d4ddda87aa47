/*
 * Stacks marks into fixed columns. Each mark's key is looked up in the legend, and its seconds are
 * divided into the scale's unit. Each column's segments are then sorted by legend index.
 */
#include "mainwindow/reports/stacked_chart_data.h"

#include <algorithm>
#include <map>

namespace kelto {

StackedChartData stackedChart(std::vector<QString> columnLabels, const std::vector<ChartMark>& marks,
                              std::vector<ChartSeries> legend) {
    StackedChartData chart;
    chart.columns.resize(columnLabels.size());
    for (std::size_t i = 0; i < columnLabels.size(); ++i) {
        chart.columns[i].label = std::move(columnLabels[i]);
    }
    std::map<ProjectKey, std::size_t> seriesOf;
    // A key listed twice keeps its first legend index.
    for (std::size_t i = 0; i < legend.size(); ++i) seriesOf.try_emplace(legend[i].key, i);

    std::map<std::size_t, double> totals;
    // Every mark counts toward its column's total, drawn or not: marks of 3600 and 1800 seconds in
    // column 0 and 7200 in column 1 make 7200 the tallest.
    for (const ChartMark& mark : marks) totals[mark.column] += mark.seconds;
    double tallest = 0;
    for (const auto& [column, total] : totals) tallest = std::max(tallest, total);
    chart.scale = DurationScale::forMax(tallest);

    for (const ChartMark& mark : marks) {
        auto series = seriesOf.find(mark.key);
        if (series == seriesOf.end() || mark.column >= chart.columns.size()) continue;
        chart.columns[mark.column].segments.push_back(
            {mark.seconds / chart.scale.divisor(), series->second});
    }
    // Segments stack in legend order, so every column reads the same way from the bottom.
    for (auto& column : chart.columns) {
        std::stable_sort(column.segments.begin(), column.segments.end(),
                         [](const auto& a, const auto& b) { return a.series < b.series; });
    }
    chart.legend = std::move(legend);
    return chart;
}

}  // namespace kelto
