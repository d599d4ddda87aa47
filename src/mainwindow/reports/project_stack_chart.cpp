/*
 * A stacked chart widget that hands both the chart model and its table text, built from the same
 * buckets, to `StackedChart::setChart` in a single call.
 */
#include "mainwindow/reports/project_stack_chart.h"

#include "mainwindow/reports/project_stack_chart_data.h"

namespace kelto {

ProjectStackChart::ProjectStackChart(int height, QWidget* parent) : StackedChart(height, parent) {}

void ProjectStackChart::setBuckets(const std::vector<ProjectBucket>& buckets, CalendarUnit unit,
                                   DateInterval domain, const ProjectSeries& series,
                                   const Calendar& calendar) {
    // Chart and table are rebuilt together on each call, so they always describe the same buckets.
    setChart(projectStackChart(buckets, unit, domain, series, calendar),
             projectStackTable(buckets, unit, series, calendar));
}

}  // namespace kelto
