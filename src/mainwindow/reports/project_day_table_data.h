#pragma once

#include <QString>

#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "reporting/project_series.h"
#include "reporting/report_data.h"

namespace kelto {

// The week's table of root projects by day: tracked seconds only, every project's time rolled
// up onto its root, unassigned time and unknown ids in the last row.
struct ProjectDayTableData {
    struct Column {
        Date day;
        // The abbreviated weekday and day of month in the locale's order ("3 Mon" in en_US).
        QString title;
        bool operator==(const Column&) const = default;
    };
    struct Row {
        ProjectKey key;
        std::string label;
        SeriesColor color;
        // One entry per column.
        std::vector<double> seconds;
        double total = 0;
        bool operator==(const Row&) const = default;
    };

    std::vector<Column> columns;
    // Projects by total, equal totals by label, unassigned last; none when nothing was tracked.
    std::vector<Row> rows;
    std::vector<double> dayTotals;
    double total = 0;

    bool operator==(const ProjectDayTableData&) const = default;

    static ProjectDayTableData make(const ReportData& data, const std::vector<Date>& days,
                                    const ProjectSeries& series, const Calendar& calendar);
    // A duration, or "–" for no time.
    static QString cell(double seconds);
};

}  // namespace kelto
