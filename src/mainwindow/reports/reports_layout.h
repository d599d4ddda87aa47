#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "reporting/period.h"

namespace kelto {

// The components a report is made of.
enum class ReportComponent {
    appUsageChart,
    projectTotalsList,
    hourlyChart,
    projectStackChart,
    projectDayTable,
    monthHeatmap,
    yearHeatmap,
    busiestPeriods,
};

// One component of a period's layout with the title of its section; empty for a component that
// brings its own ("Projects by Day", the app chart's) or has none (the busiest periods).
struct ReportPart {
    ReportComponent component;
    std::string_view title;
    bool operator==(const ReportPart&) const = default;
};

// One row of a layout: a single part takes the full width, two share it.
using ReportRow = std::vector<ReportPart>;

// The project stack chart of a period: its bucket unit, the dates its axis spans and its height.
struct StackChartSpec {
    CalendarUnit unit = CalendarUnit::day;
    DateInterval domain;
    double height = 180;
    bool operator==(const StackChartSpec&) const = default;
};

// What the reports screen shows for each kind of period, top to bottom. Today is the day.
namespace ReportsLayout {

inline constexpr std::string_view meetingsCaption =
    "Project totals include meetings from your calendar. Charts and other figures show tracked "
    "activity only.";

std::vector<ReportRow> rows(Period period);
// None for a day, which has no stack chart.
std::optional<StackChartSpec> stackChart(Period period, const DateInterval& interval,
                                         const Calendar& calendar);
// From the start of the week holding the interval's start to the end of the week holding its
// last second, so a month's weekly columns span whole weeks.
DateInterval weekDomain(const DateInterval& interval, const Calendar& calendar);

}  // namespace ReportsLayout
}  // namespace kelto
