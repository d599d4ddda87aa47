#pragma once

// Export files of recorded activity: one row per segment or per day, project
// and app, as CSV or JSON, streamed to the output as the rows are read.

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "core/project.h"
#include "db/query.h"
#include "reporting/export_format.h"

namespace kelto {

struct ExportedSegment {
    std::string id;
    std::string start;
    std::string end;
    std::int64_t durationSeconds = 0;
    std::string appId;
    std::string appName;
    std::optional<std::string> project;
    std::optional<std::string> projectId;
    bool manuallyAssigned = false;
    std::optional<std::string> contextType;
    std::optional<std::string> context;
    std::optional<std::string> domain;
    std::optional<std::string> root;
    std::optional<std::string> windowTitle;
    bool operator==(const ExportedSegment&) const = default;
};

struct ExportedDailyTotal {
    std::string day;
    std::optional<std::string> project;
    std::optional<std::string> projectId;
    std::string appId;
    std::string appName;
    std::int64_t seconds = 0;
    bool operator==(const ExportedDailyTotal&) const = default;
};

namespace Exporter {

// From the first live segment's start (or now) to now plus one second.
DateInterval allTime(db::Connection& db, Date now);

// Writes the export file to `out` inside the caller's read: segments that start
// inside the interval, whole; or the daily totals of the interval's days in the
// calendar. A segment keeps its stored start and end; its duration is what the
// daily totals count of it (cut at its day's end, never negative). Throws database errors, and std::runtime_error when the stream
// fails.
void exportTo(std::ostream& out, db::Connection& db, ExportContent content, ExportFormat format,
              const DateInterval& interval, Date exportedAt, const Calendar& calendar);

// "kelto-activity-2024-03-05", "kelto-daily-totals-2024-03-01-to-2024-03-31";
// no extension.
std::string defaultFileName(ExportContent content, const DateInterval& interval,
                            const Calendar& calendar);

// Project id to "Root / Child / Project"; a parent cycle ends at the first
// repeated project, a missing parent at the last known one. Of equal ids the
// first record wins.
std::map<std::string, std::string> projectPaths(const std::vector<Project>& projects);

}  // namespace Exporter
}  // namespace kelto
