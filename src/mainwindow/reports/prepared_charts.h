#pragma once

#include <optional>
#include <vector>

#include "core/calendar.h"
#include "mainwindow/reports/chart_table_format.h"
#include "mainwindow/reports/stacked_chart_data.h"
#include "reporting/heatmap_layout.h"
#include "reporting/period.h"
#include "reporting/report_data.h"

namespace kelto {

// What the reports screen draws of a loaded report that takes work to make and that the
// meeting adjustment does not change: the project stack chart with its table, and the
// heatmap's cells. Made with the report on its worker, so the turn that shows a year only
// hands it to the widgets.
struct PreparedCharts {
    // Periods with a stack chart.
    std::optional<StackedChartData> stackChart;
    ChartTableText stackTable;
    // Periods with a month or year heatmap.
    std::vector<HeatmapCell> heatmap;

    static PreparedCharts make(const ReportData& data, const PeriodSelection& selection,
                               const Calendar& calendar);
    bool operator==(const PreparedCharts&) const = default;
};

}  // namespace kelto
