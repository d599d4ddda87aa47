#pragma once

#include <QString>

#include <vector>

#include "mainwindow/reports/chart_color.h"
#include "mainwindow/reports/duration_scale.h"
#include "reporting/project_series.h"

namespace kelto {

// One series of a stacked chart: what its marks are keyed by (a project id, an app id, none for
// unassigned time or the other apps), its legend label and its colour. Marks find their colour
// by key, never by label, so two series that share a name keep their own colours.
struct ChartSeries {
    ProjectKey key;
    QString label;
    ChartColor color;
    bool operator==(const ChartSeries&) const = default;
};

// The seconds of one series in one column.
struct ChartMark {
    std::size_t column = 0;
    ProjectKey key;
    double seconds = 0;
};

// A stacked column chart ready to paint: fixed column slots with their axis labels, the stacked
// segments of each column in legend order (values in the scale's unit), the legend and the
// value axis' unit, which follows the tallest column.
struct StackedChartData {
    struct Segment {
        double value = 0;
        std::size_t series = 0;  // index into `legend`
        bool operator==(const Segment&) const = default;
    };
    struct Column {
        QString label;  // empty: no axis label under this column
        std::vector<Segment> segments;
        bool operator==(const Column&) const = default;
    };

    std::vector<Column> columns;
    std::vector<ChartSeries> legend;
    DurationScale scale;

    bool operator==(const StackedChartData&) const = default;
};

// Stacks the marks into their columns; a mark whose key has no legend entry, or that lies
// outside the columns, adds to its column's height for the scale but draws nothing.
StackedChartData stackedChart(std::vector<QString> columnLabels, const std::vector<ChartMark>& marks,
                              std::vector<ChartSeries> legend);

}  // namespace kelto
