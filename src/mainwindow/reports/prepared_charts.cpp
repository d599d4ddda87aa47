/*
 * Builds the costly parts of a loaded report: the project stack chart with its table, and the
 * heatmap cells. Each part is built only when the period's layout shows its component. An unloaded
 * report gives the default, empty result.
 */
#include "mainwindow/reports/prepared_charts.h"

#include <algorithm>

#include "mainwindow/reports/project_bucket.h"
#include "mainwindow/reports/project_stack_chart_data.h"
#include "mainwindow/reports/reports_layout.h"
#include "reporting/project_series.h"

namespace kelto {
namespace {

// Searches every row of the period's layout for a part of this component.
bool shows(Period period, ReportComponent component) {
    for (const ReportRow& row : ReportsLayout::rows(period)) {
        if (std::any_of(row.begin(), row.end(),
                        [&](const ReportPart& p) { return p.component == component; })) {
            return true;
        }
    }
    return false;
}

}  // namespace

PreparedCharts PreparedCharts::make(const ReportData& data, const PeriodSelection& selection,
                                    const Calendar& calendar) {
    PreparedCharts out;
    if (!data.isLoaded) return out;
    const DateInterval interval = selection.interval(calendar);
    // Both conditions are needed: a chart spec for this period and interval, and a layout that
    // shows the chart. The buckets are built once and shared by the chart and its table.
    if (const auto spec = ReportsLayout::stackChart(selection.period, interval, calendar);
        spec && shows(selection.period, ReportComponent::projectStackChart)) {
        const ProjectSeries series(data.projects);
        const auto buckets = projectBuckets(data, spec->unit, interval, series, calendar);
        out.stackChart = projectStackChart(buckets, spec->unit, spec->domain, series, calendar);
        out.stackTable = projectStackTable(buckets, spec->unit, series, calendar);
    }
    if (shows(selection.period, ReportComponent::monthHeatmap) ||
        shows(selection.period, ReportComponent::yearHeatmap)) {
        out.heatmap = HeatmapLayout::cells(interval, data.daily(), calendar);
    }
    return out;
}

}  // namespace kelto
