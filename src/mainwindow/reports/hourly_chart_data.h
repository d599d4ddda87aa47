#pragma once

#include <QString>

#include <array>

#include <string>
#include <vector>

#include "core/calendar.h"
#include "mainwindow/reports/chart_table_format.h"
#include "mainwindow/reports/stacked_chart_data.h"
#include "reporting/hourly_distribution.h"
#include "reporting/project_series.h"
#include "shell/ui_preferences.h"
#include "storage/app_usage.h"

namespace kelto {

// What the hourly chart reads of a report.
struct HourlyInput {
    std::vector<HourBucket> hourlyByProject;
    std::vector<HourBucket> hourlyByApp;
    // The period's first apps by time (the top six), in ranking order.
    std::vector<AppUsage> topApps;

    static constexpr std::size_t kTopApps = 6;
    static HourlyInput of(const std::vector<HourBucket>& byProject,
                          const std::vector<HourBucket>& byApp, const std::vector<AppUsage>& usage);
    bool operator==(const HourlyInput&) const = default;
};

// One segment of one hour's column: a root project (none: unassigned time), or a top app (none:
// all other apps together). Entries are told apart by key, so two top apps of one name keep
// two entries.
struct HourlyEntry {
    int hour = 0;
    ProjectKey key;
    QString label;
    double seconds = 0;

    // The hour in decimal, a colon, the key.
    std::string id() const;
    bool operator==(const HourlyEntry&) const = default;
};

// The columns and their table in one grouping.
struct HourlyView {
    StackedChartData chart;
    ChartTableText table;
    bool operator==(const HourlyView&) const = default;
};

// The chart in both groupings, so switching grouping or showing a period makes nothing.
struct HourlyViews {
    std::array<HourlyView, 2> byGrouping;
    const HourlyView& of(HourlyGrouping grouping) const {
        return byGrouping[static_cast<std::size_t>(grouping)];
    }
    bool operator==(const HourlyViews&) const = default;
};

namespace HourlyChartData {

// Child projects merge into their root; projects the series does not know count as unassigned.
std::vector<HourlyEntry> projectEntries(const HourlyInput& input, const ProjectSeries& series);
// Apps outside the top six, and time without an app id, merge into "Other apps" per hour.
std::vector<HourlyEntry> appEntries(const HourlyInput& input);
std::vector<HourlyEntry> entries(const HourlyInput& input, const ProjectSeries& series,
                                 HourlyGrouping grouping);

// The legend: by app, the top six in ranking order (blue, orange, green, purple, pink, teal),
// then "Other apps" in grey at half opacity when an entry holds other apps; by project, the
// roots by total with their own colours, unassigned last.
std::vector<ChartSeries> legend(const HourlyInput& input, const ProjectSeries& series,
                                HourlyGrouping grouping, const std::vector<HourlyEntry>& entries);

// 24 columns, labelled every third hour from 0.
StackedChartData chart(const std::vector<HourlyEntry>& entries, std::vector<ChartSeries> legend,
                       const Calendar& calendar);
// "Time by hour of the day"; rows with time by hour, then label.
ChartTableText table(const std::vector<HourlyEntry>& entries, HourlyGrouping grouping);

HourlyViews views(const HourlyInput& input, const ProjectSeries& series, const Calendar& calendar);

// The clock hour as the locale writes an hour alone ("9\u202FAM" in en_US, "09" in en_GB,
// "09 Uhr" in de_DE). Formatted on a day without a daylight-saving change, so an hour the
// user's zone skips today still reads as itself.
QString hourLabel(int hour, const Calendar& calendar);

}  // namespace HourlyChartData
}  // namespace kelto
