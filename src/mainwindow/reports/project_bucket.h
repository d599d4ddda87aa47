#pragma once

#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "reporting/project_series.h"
#include "reporting/report_data.h"

namespace kelto {

// The seconds of one top-level project (none: unassigned time and projects the series does not
// know) in one day, week or month.
struct ProjectBucket {
    Date start;  // the start of the unit
    ProjectKey projectID;
    double seconds = 0;

    // The start as seconds since 1970 in the shortest text that reads back as the same number
    // ("1700000000.0", "1700000000.5"), a colon, and the project id or nothing.
    std::string id() const;
    bool operator==(const ProjectBucket&) const = default;
};

// The report's raw per-day project seconds of every day of `interval`, rolled up to root
// projects and merged per `unit` (a week bucket starts at its week's start, which may lie
// before the interval); ascending by start, equal starts in no defined order.
std::vector<ProjectBucket> projectBuckets(const ReportData& data, CalendarUnit unit,
                                          DateInterval interval, const ProjectSeries& series,
                                          const Calendar& calendar);

}  // namespace kelto
