#pragma once

#include <vector>

#include "core/calendar.h"
#include "mainwindow/reports/chart_table_format.h"
#include "mainwindow/reports/project_bucket.h"
#include "mainwindow/reports/stacked_chart_data.h"

namespace kelto {

// The project stack chart of a week, month or year: one column per `unit` of `domain` (also
// those without time), each stacking its root projects' buckets; colours and legend order by
// project total, unassigned time last and grey.
StackedChartData projectStackChart(const std::vector<ProjectBucket>& buckets, CalendarUnit unit,
                                   DateInterval domain, const ProjectSeries& series,
                                   const Calendar& calendar);

// Its summary ("Time per project, 3 periods": distinct bucket starts) and table: one row per
// bucket with time, in bucket order.
ChartTableText projectStackTable(const std::vector<ProjectBucket>& buckets, CalendarUnit unit,
                                 const ProjectSeries& series, const Calendar& calendar);

// The label under a column of `unit` ("Mon", "Dec 1", "Jan", "9 AM").
QString columnLabel(Date start, CalendarUnit unit, const Calendar& calendar);

}  // namespace kelto
