#pragma once

#include <set>
#include <string>
#include <string_view>

#include "db/query.h"

// The daily rollups: per local day, device, app and project, the seconds of the live segments
// that started that day (none counted shorter than zero or longer than a segment can last).
// Kept equal to the segments inside every write that changes them.
namespace kelto::Rollups {

// The local day of a stored segment; every statement that needs one uses this text, which
// names the same day as ActivitySegment::dayKey().
inline constexpr std::string_view dayExpression =
    "strftime('%Y-%m-%d', started_at + tz_offset, 'unixepoch')";

// Replaces the rows of these days (of every device). Keys that are no "yyyy-MM-dd" date lose
// their rows and get none.
void rebuild(const std::set<std::string>& days, db::Connection& db);
// Recomputes the whole table. Segments whose day cannot be computed are left out and logged.
void rebuildAll(db::Connection& db);

}  // namespace kelto::Rollups
