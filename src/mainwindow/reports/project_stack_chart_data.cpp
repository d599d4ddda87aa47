/*
 * Turns project buckets into a stacked column chart and an accessible table. The chart's columns
 * come from the calendar's unit starts across the domain, and each bucket becomes a mark in the
 * column that holds its start. Both the legend and the table's order within a period rank projects
 * through `series.ordered` over their summed seconds.
 */
#include "mainwindow/reports/project_stack_chart_data.h"

#include <algorithm>
#include <map>
#include <set>

#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"

namespace kelto {

// Hour columns use the locale's hour skeleton. Day and any other unit fall back to the abbreviated
// weekday.
QString columnLabel(Date start, CalendarUnit unit, const Calendar& calendar) {
    switch (unit) {
        case CalendarUnit::month: return kit::format::date(start, "MMM", calendar);
        case CalendarUnit::weekOfYear: return kit::format::date(start, "dMMM", calendar);
        case CalendarUnit::hour: return kit::format::date(start, "j", calendar);
        default: return kit::format::date(start, "EEE", calendar);
    }
}

StackedChartData projectStackChart(const std::vector<ProjectBucket>& buckets, CalendarUnit unit,
                                   DateInterval domain, const ProjectSeries& series,
                                   const Calendar& calendar) {
    // Columns come from the domain rather than from the buckets, so empty periods keep their
    // column.
    const std::vector<Date> starts = calendar.starts(unit, domain);
    std::vector<QString> labels;
    labels.reserve(starts.size());
    for (Date start : starts) labels.push_back(columnLabel(start, unit, calendar));

    std::map<ProjectKey, double> totals;
    std::vector<ChartMark> marks;
    marks.reserve(buckets.size());
    for (const ProjectBucket& bucket : buckets) {
        totals[bucket.projectID] += bucket.seconds;
        // The column whose unit holds the bucket's start.
        auto after = std::upper_bound(starts.begin(), starts.end(), bucket.start);
        // A bucket that starts before the first column gets no mark, but its seconds were already
        // added to the totals above.
        if (after == starts.begin()) continue;
        marks.push_back({std::size_t(after - starts.begin() - 1), bucket.projectID, bucket.seconds});
    }
    std::vector<ChartSeries> legend;
    for (const ProjectKey& key : series.ordered(totals)) {
        legend.push_back({key, kit::qtext(series.label(key)), ChartColor::of(series.color(key))});
    }
    return stackedChart(std::move(labels), marks, std::move(legend));
}

ChartTableText projectStackTable(const std::vector<ProjectBucket>& buckets, CalendarUnit unit,
                                 const ProjectSeries& series, const Calendar& calendar) {
    ChartTableText table;
    std::set<Date> starts;
    for (const ProjectBucket& bucket : buckets) starts.insert(bucket.start);
    // The period count is the number of distinct bucket starts, not the number of columns.
    table.summary = kit::L("Time per project, %lld periods", starts.size());
    table.columns = {kit::L("Period"), kit::L("Project"), kit::L("Time")};
    // Within a period the rows follow the legend: projects by total, unassigned time last.
    std::map<ProjectKey, double> totals;
    for (const ProjectBucket& bucket : buckets) totals[bucket.projectID] += bucket.seconds;
    std::map<ProjectKey, std::size_t> rank;
    // `rank.size()` is evaluated before insertion, so the ranks run 0, 1, 2 in legend order, and
    // `try_emplace` keeps the first rank of any repeated key.
    for (const ProjectKey& key : series.ordered(totals)) rank.try_emplace(key, rank.size());
    std::vector<const ProjectBucket*> shown;
    for (const ProjectBucket& bucket : buckets) {
        // Buckets without time get no table row.
        if (bucket.seconds > 0) shown.push_back(&bucket);
    }
    auto rankOf = [&rank](const ProjectKey& key) {
        auto found = rank.find(key);
        // Keys missing from the ranking sort after every ranked key.
        return found == rank.end() ? rank.size() : found->second;
    };
    // The sort is stable, so buckets with the same start and rank keep their input order.
    std::stable_sort(shown.begin(), shown.end(), [&](const ProjectBucket* a, const ProjectBucket* b) {
        if (a->start != b->start) return a->start < b->start;
        return rankOf(a->projectID) < rankOf(b->projectID);
    });
    for (const ProjectBucket* shownBucket : shown) {
        const ProjectBucket& bucket = *shownBucket;
        table.rows.push_back({ChartTableFormat::period(bucket.start, unit, calendar),
                              kit::qtext(series.label(bucket.projectID)),
                              kit::format::duration(bucket.seconds)});
    }
    return table;
}

}  // namespace kelto
