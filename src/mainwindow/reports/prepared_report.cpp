/*
 * Builds everything the reports screen shows for one loaded report and period. make fills the stat
 * cards, stack chart and table, totals, day table, hourly views and heatmap cells. The optional
 * parts are built only when the period's layout shows their component, and one ProjectSeries
 * serves all of them. The selection is stored before the loaded check, so even an empty result
 * records its period. retotal can be called again later to replace only the totals.
 */
#include "mainwindow/reports/prepared_report.h"

#include <algorithm>

#include "mainwindow/reports/project_bucket.h"
#include "mainwindow/reports/project_stack_chart_data.h"
#include "mainwindow/reports/reports_layout.h"
#include "mainwindow/reports/stats_strip_texts.h"

namespace kelto {
namespace {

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

PreparedReport PreparedReport::make(const ReportData& data, const PeriodSelection& selection,
                                    const Calendar& calendar, const std::string& numbersLocale) {
    PreparedReport out;
    out.selection = selection;
    if (!data.isLoaded) return out;
    const Period period = selection.period;
    const DateInterval interval = selection.interval(calendar);
    out.cards = StatsStripTexts::cards(
        selection, data, {calendar, numbersLocale, [&calendar](int hour) {
                              return HourlyChartData::hourLabel(hour, calendar);
                          }});
    const ProjectSeries series(data.projects);
    if (const auto spec = ReportsLayout::stackChart(period, interval, calendar);
        spec && shows(period, ReportComponent::projectStackChart)) {
        const auto buckets = projectBuckets(data, spec->unit, interval, series, calendar);
        out.stackChart = projectStackChart(buckets, spec->unit, spec->domain, series, calendar);
        out.stackTable = projectStackTable(buckets, spec->unit, series, calendar);
    }
    // The totals are computed whatever the layout shows.
    out.retotal(data);
    if (shows(period, ReportComponent::projectDayTable)) {
        // One column for each day start inside the interval.
        out.dayTable = ProjectDayTableData::make(data, calendar.starts(CalendarUnit::day, interval),
                                                 series, calendar);
    }
    if (shows(period, ReportComponent::hourlyChart)) {
        // The hourly views are built for both groupings at once, so switching grouping needs no
        // further work.
        out.hourly = HourlyChartData::views(
            HourlyInput::of(data.hourlyByProject, data.hourlyByApp, data.appUsage), series,
            calendar);
    }
    if (shows(period, ReportComponent::monthHeatmap) ||
        shows(period, ReportComponent::yearHeatmap)) {
        out.heatmap = HeatmapLayout::cells(interval, data.daily(), calendar);
    }
    return out;
}

void PreparedReport::retotal(const ReportData& data) {
    totals = ProjectTotals::make(data.projects, data.projectSeconds());
}

}  // namespace kelto
