/*
 * Derives totals from a loaded report and assembles the ReportData of one selection. load starts
 * the parted segment read first, then runs the project, rollup, comparison and (for days)
 * weekday-average reads on db. After that it calls finish on the segment read and derives the
 * activity statistics and hourly buckets from the returned rows. daily and projectSeconds sum
 * dailyByProject, while totalSeconds sums appUsage.
 */
#include "reporting/report_data.h"

#include <algorithm>

#include "projects/project_queries.h"
#include "reporting/parted_segment_read.h"

namespace kelto {

std::map<std::string, double> ReportData::daily() const {
    std::map<std::string, double> out;
    for (const auto& [day, projects] : dailyByProject) {
        double sum = 0;
        for (const auto& [project, seconds] : projects) sum += seconds;
        // Days come only from dailyByProject, so a day whose groups were all dropped as
        // non-positive has no entry here.
        out.emplace(day, sum);
    }
    return out;
}

double ReportData::totalSeconds() const {
    return kelto::totalSeconds(appUsage);
}

ProjectSeconds ReportData::projectSeconds() const {
    ProjectSeconds out;
    for (const auto& [day, projects] : dailyByProject) {
        for (const auto& [project, seconds] : projects) out[project] += seconds;
    }
    if (meetingAdjustment) {
        for (const auto& [project, delta] : *meetingAdjustment) {
            double& value = out[project];
            // The clamp applies after the delta. A project with 100 s and a delta of -300 gives 0.
            // A project present only in the adjustment is inserted, with its delta or 0.
            value = std::max(0.0, value + delta);
        }
    }
    return out;
}

namespace ReportQueries {

ReportData load(db::Connection& db, const PeriodSelection& selection, Date now,
                const Calendar& calendar, db::Pool* pool) {
    const DateInterval interval = selection.interval(calendar);
    const DayRange days = selection.dayRange(calendar);
    // The rollup reads below run while the later parts of the rows are read.
    PartedSegmentRead segmentRead(pool, interval, now);
    // Clamps now into the interval: a future period gives its start (no elapsed days), a past one
    // gives its end, and a current one cuts at now.
    const Date elapsedEnd = std::min(interval.end, std::max(interval.start, now));
    const std::vector<Date> elapsedDays =
        calendar.starts(CalendarUnit::day, DateInterval{interval.start, elapsedEnd});

    ReportData report;
    report.projects = ProjectQueries::liveProjects(db);
    auto figures = rollupFigures(db, days);
    report.appUsage = std::move(figures.appUsage);
    report.dailyByProject = std::move(figures.dailyByProject);
    report.previousTotal = total(db, comparisonDays(selection, now, calendar));
    if (selection.period == Period::day) {
        report.weekdayAverage = weekdayAverage(db, interval.start, calendar);
    }
    // Called only after the reads on db, so those overlap the later parts; it throws the first
    // error of any part.
    const SegmentTable segments = segmentRead.finish(db);
    report.stats = ActivityStats(segments, calendar);
    report.hourlyByProject =
        HourlyDistribution::buckets(segments, &SegmentTable::Row::project, calendar);
    report.hourlyByApp = HourlyDistribution::buckets(segments, &SegmentTable::Row::app, calendar);
    report.isLoaded = true;
    // Must follow the dailyByProject assignment, since daily() reads it.
    report.dailyStats = DailyStats(report.daily(), elapsedDays, calendar);
    return report;
}

}  // namespace ReportQueries
}  // namespace kelto
