/*
 * Builds the week's project-by-day table from a report's daily per-project seconds. For each day
 * it adds a titled column, rolls that day's seconds onto root projects, and sums the seconds into
 * per-project, per-day and grand totals. It then adds one row per project in the series order,
 * with one value per column. `cell` formats a single value for display.
 */
#include "mainwindow/reports/project_day_table_data.h"

#include "core/day_key.h"
#include "shell/kit/formatting.h"

namespace kelto {

ProjectDayTableData ProjectDayTableData::make(const ReportData& data, const std::vector<Date>& days,
                                              const ProjectSeries& series,
                                              const Calendar& calendar) {
    ProjectDayTableData out;
    std::vector<std::map<ProjectKey, double>> perDay;
    std::map<ProjectKey, double> totals;
    for (const Date day : days) {
        out.columns.push_back({day, kit::format::date(day, "EEEd", calendar)});
        // Days are looked up by their calendar day key. A day with no entry gets an empty map, so
        // it still gets a column and a zero day total.
        const auto found = data.dailyByProject.find(DayKey::string(day, calendar));
        perDay.push_back(found != data.dailyByProject.end() ? series.rolledUp(found->second)
                                                            : std::map<ProjectKey, double>{});
        double dayTotal = 0;
        for (const auto& [key, seconds] : perDay.back()) {
            totals[key] += seconds;
            dayTotal += seconds;
        }
        out.dayTotals.push_back(dayTotal);
        out.total += dayTotal;
    }
    // Rows follow `series.ordered` over the summed totals. A project that is missing on some day
    // gets 0 in that column, so every row has exactly one value per column.
    for (const ProjectKey& key : series.ordered(totals)) {
        Row row{key, series.label(key), series.color(key), {}, totals[key]};
        for (const auto& day : perDay) {
            const auto found = day.find(key);
            row.seconds.push_back(found != day.end() ? found->second : 0);
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

QString ProjectDayTableData::cell(double seconds) {
    // Zero or negative time shows as an en dash rather than a zero duration.
    return seconds > 0 ? kit::format::duration(seconds) : QStringLiteral("\u2013");
}

}  // namespace kelto
