/*
 * Maps each report period to its grid of components with their title keys, and gives the stacked
 * chart's unit, domain and height for each period. Month charts stretch their domain to whole
 * calendar weeks.
 */
#include "mainwindow/reports/reports_layout.h"

namespace kelto::ReportsLayout {

// Each inner list is one row of the report, and each pair is a component with its title key.
std::vector<ReportRow> rows(Period period) {
    using C = ReportComponent;
    switch (period) {
        case Period::day:
            return {{{C::appUsageChart, ""}, {C::projectTotalsList, "Time per Project"}},
                    {{C::hourlyChart, "By Hour"}}};
        case Period::week:
            return {{{C::projectStackChart, "Each Day"}},
                    {{C::projectDayTable, ""}},
                    {{C::appUsageChart, ""}, {C::hourlyChart, "By Hour of Day"}}};
        case Period::month:
            return {{{C::monthHeatmap, "Each Day"}, {C::projectTotalsList, "Time per Project"}},
                    {{C::projectStackChart, "Each Week"}},
                    {{C::appUsageChart, ""}}};
        case Period::year:
            return {{{C::yearHeatmap, "Each Day"}},
                    {{C::projectStackChart, "Each Month"}},
                    {{C::busiestPeriods, ""}},
                    {{C::projectTotalsList, "Project Leaderboard"}, {C::appUsageChart, ""}}};
    }
    // Returned only for a period value outside the listed cases.
    return {};
}

std::optional<StackChartSpec> stackChart(Period period, const DateInterval& interval,
                                         const Calendar& calendar) {
    switch (period) {
        case Period::day:
            // Day reports have no stacked chart.
            return std::nullopt;
        case Period::week:
            return StackChartSpec{CalendarUnit::day, interval, 180};
        case Period::month:
            // Month columns are weeks, so the domain is widened to the weeks that touch the month.
            return StackChartSpec{CalendarUnit::weekOfYear, weekDomain(interval, calendar), 160};
        case Period::year:
            return StackChartSpec{CalendarUnit::month, interval, 180};
    }
    return std::nullopt;
}

DateInterval weekDomain(const DateInterval& interval, const Calendar& calendar) {
    const auto first = calendar.dateInterval(CalendarUnit::weekOfYear, interval.start);
    // `end - 1.0` looks up the week holding the last moment inside the interval, so an end that
    // falls exactly on a week boundary adds no extra week.
    const auto last = calendar.dateInterval(CalendarUnit::weekOfYear, interval.end - 1.0);
    // If the calendar gives no week interval, that side keeps the interval's own bound.
    return {first ? first->start : interval.start, last ? last->end : interval.end};
}

}  // namespace kelto::ReportsLayout
