#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "mainwindow/reports/chart_table_format.h"
#include "mainwindow/reports/hourly_chart_data.h"
#include "mainwindow/reports/project_day_table_data.h"
#include "mainwindow/reports/project_totals.h"
#include "mainwindow/reports/stacked_chart_data.h"
#include "mainwindow/reports/stat_card_text.h"
#include "reporting/heatmap_layout.h"
#include "reporting/period.h"
#include "reporting/report_data.h"

namespace kelto {

// What the reports screen shows of a loaded report that takes work to make: made with the
// report on its worker, so the turn that shows a period only hands it to the widgets. Parts
// the period does not show stay empty.
struct PreparedReport {
    // The period it was made for: while another period loads, the screen keeps showing this
    // report in this period's layout.
    PeriodSelection selection;
    std::vector<StatCardText> cards;
    std::optional<StackedChartData> stackChart;
    ChartTableText stackTable;
    // Without meetings; withAdjustment() remakes it once the meeting adjustment is known.
    ProjectTotals totals;
    ProjectDayTableData dayTable;
    HourlyViews hourly;
    std::vector<HeatmapCell> heatmap;

    // Dates follow the calendar's locale, numbers and percentages `numbersLocale`.
    static PreparedReport make(const ReportData& data, const PeriodSelection& selection,
                               const Calendar& calendar, const std::string& numbersLocale);
    // The totals of `data`, its meeting adjustment included.
    void retotal(const ReportData& data);
    bool operator==(const PreparedReport&) const = default;
};

}  // namespace kelto
