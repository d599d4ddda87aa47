#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/project.h"
#include "db/pool.h"
#include "reporting/activity_stats.h"
#include "reporting/daily_stats.h"
#include "reporting/hourly_distribution.h"
#include "reporting/period.h"
#include "reporting/report_queries.h"
#include "reporting/stat_segment.h"
#include "storage/activity_queries.h"

namespace kelto {

// Everything one report shows for a period.
struct ReportData {
    // Live projects, archived ones included.
    std::vector<Project> projects;
    std::vector<AppUsage> appUsage;
    // Day key to project to seconds; only groups with a positive sum.
    std::map<std::string, ProjectSeconds> dailyByProject;
    ActivityStats stats;
    DailyStats dailyStats;
    std::vector<HourBucket> hourlyByProject;
    std::vector<HourBucket> hourlyByApp;
    // The comparison days' total.
    double previousTotal = 0;
    // One-day periods only.
    std::optional<double> weekdayAverage;
    // Signed seconds per project from counted meetings; set by the reports screen, never by
    // the load.
    std::optional<ProjectSeconds> meetingAdjustment;
    bool isLoaded = false;

    // Day key to seconds, unassigned time included.
    std::map<std::string, double> daily() const;
    // The period's total: the seconds of `appUsage`.
    double totalSeconds() const;
    // The period's seconds per project with the meeting adjustment; never below zero.
    ProjectSeconds projectSeconds() const;

    bool operator==(const ReportData&) const = default;
};

namespace ReportQueries {

// The whole report of the selection in one read; the meeting adjustment stays unset. With
// `pool`, a long period's segment rows are read in parts on its free readers beside the read
// on `db` (see PartedSegmentRead).
ReportData load(db::Connection& db, const PeriodSelection& selection, Date now,
                const Calendar& calendar, db::Pool* pool = nullptr);

}  // namespace ReportQueries
}  // namespace kelto
