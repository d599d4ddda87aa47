/*
 * Streams an export of recorded activity to an output stream as CSV or JSON without ever holding
 * all rows. exportTo builds the project path map once, wraps either the segment query
 * (eachSegment) or the daily-total query (eachDailyTotal) as a row source, and passes it to
 * writeRows. writeRows writes the CSV header or opens the JSON envelope, then pulls rows one at a
 * time through the source, turning each database row into an ExportedSegment or ExportedDailyTotal
 * and writing it before the next row is read. At the end the stream is flushed and checked.
 * allTime, defaultFileName and projectPaths supply the interval, file name and project names
 * callers need around it.
 */
#include "reporting/exporter.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <unordered_set>

#include "core/day_key.h"
#include "core/text.h"
#include "db/records.h"
#include "db/row.h"
#include "reporting/export_writers.h"
#include "storage/rollups.h"

namespace kelto::Exporter {
namespace {

// The start and end stay as stored; the duration is what the daily figures count.
const std::string kSegmentsSQL =
    R"(SELECT s.id, s.app_id, COALESCE(a.name, s.app_id) AS app_name, s.started_at, s.ended_at, s.tz_offset,
       s.project_id, s.manual_project_id, s.context_type, s.context_value, s.context_domain,
       s.context_root, s.window_title, )" +
    Rollups::countedSeconds() + R"( AS counted
FROM activity_segment s
LEFT JOIN app a ON a.id = s.app_id
WHERE s.deleted = 0 AND s.started_at >= ? AND s.started_at < ?
ORDER BY s.started_at)";

// HAVING tests the group's sum: a bare "seconds" there would name the rollup column of one row.
const std::string kDailyTotalsSQL =
    R"(SELECT r.day, r.project_id, r.app_id, COALESCE(a.name, r.app_id) AS app_name, SUM(r.seconds) AS seconds
FROM daily_rollup r
LEFT JOIN app a ON a.id = r.app_id
WHERE r.day BETWEEN ? AND ?
GROUP BY r.day, r.project_id, r.app_id
HAVING SUM(r.seconds) > 0
ORDER BY r.day, seconds DESC)";

// The segment CSV header; its order must match the order in which writeCsv for ExportedSegment
// writes fields, because the header and the rows are written by separate code.
const std::vector<std::string> kSegmentColumns = {
    "id",       "start",   "end",        "duration_seconds",  "app_id",
    "app_name", "project", "project_id", "manually_assigned", "context_type",
    "context",  "domain",  "root",       "window_title"};
// The daily CSV header, in the same order as writeCsv for ExportedDailyTotal writes its fields.
const std::vector<std::string> kDailyColumns = {"day",    "project",  "project_id",
                                                "app_id", "app_name", "seconds"};

// Halves away from zero; 0 for what no integer holds.
std::int64_t roundedSeconds(double seconds) {
    // std::round halves away from zero (2.5 gives 3, -2.5 gives -3); an empty result from
    // truncatedInt64 becomes 0.
    return truncatedInt64(std::round(seconds)).value_or(0);
}

// No project id, or an id with no entry in the path map, gives no project name, so the project
// column stays empty instead of failing the export.
std::optional<std::string> pathOf(const std::optional<std::string>& projectId,
                                  const std::map<std::string, std::string>& paths) {
    if (!projectId) return std::nullopt;
    auto found = paths.find(*projectId);
    if (found == paths.end()) return std::nullopt;
    return found->second;
}

void eachSegment(db::Connection& db, const DateInterval& interval,
                 const std::map<std::string, std::string>& paths,
                 const std::function<void(const ExportedSegment&)>& sink) {
    // The bounds are bound as seconds since 1970 and the query keeps started_at in [start, end): a
    // segment that starts before the interval is left out even if it runs into it, and one that
    // starts inside is kept whole even if it ends after.
    auto st = db::prepare(db, kSegmentsSQL, secondsSince1970(interval.start),
                          secondsSince1970(interval.end));
    while (st.executeStep()) {
        const db::Row in(st);
        const double started = in.real(3);
        const double ended = in.real(4);
        // Start and end are formatted with the segment's own stored offset, not the export
        // calendar, so each shows the local time where it was recorded.
        const std::int64_t offset = in.integer(5);
        ExportedSegment row;
        row.id = in.text(0);
        row.appId = in.text(1);
        row.appName = in.text(2);
        row.start = timestamp(dateFromSecondsSince1970(started), offset);
        row.end = timestamp(dateFromSecondsSince1970(ended), offset);
        // Column 13 is the counted duration from the query, not ended minus started, so it agrees
        // with what the daily totals count for this segment.
        row.durationSeconds = roundedSeconds(in.real(13));
        row.projectId = in.optionalText(6);
        row.project = pathOf(row.projectId, paths);
        // Any non-NULL manual_project_id marks the row as manually assigned; the project shown
        // still comes from project_id.
        row.manuallyAssigned = !in.isNull(7);
        row.contextType = in.optionalText(8);
        row.context = in.optionalText(9);
        row.domain = in.optionalText(10);
        row.root = in.optionalText(11);
        row.windowTitle = in.optionalText(12);
        sink(row);
    }
}

void eachDailyTotal(db::Connection& db, const DayRange& days,
                    const std::map<std::string, std::string>& paths,
                    const std::function<void(const ExportedDailyTotal&)>& sink) {
    // BETWEEN includes both day keys, so the range's last day is counted in full.
    auto st = db::prepare(db, kDailyTotalsSQL, days.first, days.last);
    while (st.executeStep()) {
        const db::Row in(st);
        ExportedDailyTotal row;
        row.day = in.text(0);
        row.projectId = in.optionalText(1);
        row.project = pathOf(row.projectId, paths);
        row.appId = in.text(2);
        row.appName = in.text(3);
        // Seconds are summed per day, project and app in SQL and rounded once, so rounding never
        // adds up across the group's rollup rows.
        row.seconds = roundedSeconds(in.real(4));
        sink(row);
    }
}

// Values this code produces (timestamps, numbers, booleans) go through field; every text read from
// the database goes through cell so formula-like text is defused.
void writeCsv(CsvWriter& csv, const ExportedSegment& r) {
    // Ids are stored text too: another device or version may have written anything there.
    csv.cell(r.id).field(r.start).field(r.end).field(std::to_string(r.durationSeconds));
    csv.cell(r.appId).cell(r.appName).cell(r.project).cell(r.projectId);
    csv.field(r.manuallyAssigned ? "true" : "false").cell(r.contextType);
    csv.cell(r.context).cell(r.domain).cell(r.root).cell(r.windowTitle).endLine();
}

// The day key also goes through cell, like every other stored text.
void writeCsv(CsvWriter& csv, const ExportedDailyTotal& r) {
    csv.cell(r.day).cell(r.project).cell(r.projectId);
    csv.cell(r.appId).cell(r.appName).field(std::to_string(r.seconds)).endLine();
}

// Members in code-point order of their names, as the file lists them.
JsonRow jsonRow(const ExportedSegment& r) {
    // Optional members that are absent add nothing, so a segment without a project omits the key
    // instead of writing null.
    JsonRow o;
    o.add("app_id", r.appId);
    o.add("app_name", r.appName);
    o.add("context", r.context);
    o.add("context_type", r.contextType);
    o.add("domain", r.domain);
    o.add("duration_seconds", r.durationSeconds);
    o.add("end", r.end);
    o.add("id", r.id);
    o.add("manually_assigned", r.manuallyAssigned);
    o.add("project", r.project);
    o.add("project_id", r.projectId);
    o.add("root", r.root);
    o.add("start", r.start);
    o.add("window_title", r.windowTitle);
    return o;
}

JsonRow jsonRow(const ExportedDailyTotal& r) {
    JsonRow o;
    o.add("app_id", r.appId);
    o.add("app_name", r.appName);
    o.add("day", r.day);
    o.add("project", r.project);
    o.add("project_id", r.projectId);
    o.add("seconds", r.seconds);
    return o;
}

// Reads the rows of one content and hands each to the chosen format.
template <class Row>
using RowSource = std::function<void(const std::function<void(const Row&)>&)>;

// CSV ignores rowsKey, interval, exportedAt and calendar; only the JSON envelope uses them, for
// its "exported_at" and "range" members.
template <class Row>
void writeRows(std::ostream& out, ExportFormat format, const std::vector<std::string>& header,
               const char* rowsKey, const RowSource<Row>& rows, const DateInterval& interval,
               Date exportedAt, const Calendar& calendar) {
    if (format == ExportFormat::csv) {
        CsvWriter csv(out);
        for (const auto& name : header) csv.field(name);
        csv.endLine();
        rows([&](const Row& row) { writeCsv(csv, row); });
        return;
    }
    // The offset is taken at each instant, so across a DST change "exported_at" and the two range
    // ends may carry different offsets.
    auto local = [&](Date d) { return timestamp(d, calendar.secondsFromGMT(d)); };
    JsonEnvelopeWriter json(out, rowsKey, local(exportedAt), local(interval.start),
                            local(interval.end));
    rows([&](const Row& row) {
        // The row is a named local because JsonEnvelopeWriter::row takes a non-const reference.
        JsonRow object = jsonRow(row);
        json.row(object);
    });
    json.finish();
}

// The interval's end is exclusive, so the last day is the day holding the second before it: an
// interval ending exactly at a midnight ends on the previous day.
DayRange daysOf(const DateInterval& interval, const Calendar& calendar) {
    DayRange days{DayKey::string(interval.start, calendar),
                  DayKey::string(interval.end - 1.0, calendar)};
    // When end is at or before start, end minus one second falls before the first day; clamping
    // keeps the range to at least the start day.
    days.last = std::max(days.first, days.last);
    return days;
}

}  // namespace

// Spans from the earliest start among live segments to now; with no live segments the interval
// starts at now.
DateInterval allTime(db::Connection& db, Date now) {
    auto first =
        db::fetchOne<double>(db, "SELECT MIN(started_at) FROM activity_segment WHERE deleted = 0");
    // A stored start later than now is clamped so the interval never runs backwards.
    Date start = first ? std::min(dateFromSecondsSince1970(*first), now) : now;
    // One second past now, so a segment starting exactly at now still falls inside the half-open
    // segment query.
    return DateInterval{start, now + 1.0};
}

void exportTo(std::ostream& out, db::Connection& db, ExportContent content, ExportFormat format,
              const DateInterval& interval, Date exportedAt, const Calendar& calendar) {
    // The path map is built once, before any row is read, and shared by the whole export.
    const auto paths = projectPaths(db::fetchAll<Project>(db));
    if (content == ExportContent::segments) {
        // The source captures db, interval and paths by reference; they outlive it because
        // writeRows runs it before returning.
        RowSource<ExportedSegment> rows = [&](const auto& sink) {
            eachSegment(db, interval, paths, sink);
        };
        writeRows(out, format, kSegmentColumns, "segments", rows, interval, exportedAt, calendar);
    } else {
        const DayRange days = daysOf(interval, calendar);
        RowSource<ExportedDailyTotal> rows = [&](const auto& sink) {
            eachDailyTotal(db, days, paths, sink);
        };
        writeRows(out, format, kDailyColumns, "daily_totals", rows, interval, exportedAt, calendar);
    }
    // Flushing first makes buffered write errors show on the stream state before the check; output
    // already written is left as it is when the check throws.
    out.flush();
    if (!out) throw std::runtime_error("Could not write the export file");
}

std::string defaultFileName(ExportContent content, const DateInterval& interval,
                            const Calendar& calendar) {
    const std::string first = DayKey::string(interval.start, calendar);
    const std::string last = DayKey::string(interval.end - 1.0, calendar);
    // A one-day interval names its day once; otherwise first and last day are joined by "-to-".
    const std::string range = first == last ? first : first + "-to-" + last;
    return "kelto-" + std::string(fileNamePart(content)) + "-" + range;
}

// Joins each project's name with its ancestors' names, root first; emplace keeps the first project
// of any duplicated id.
std::map<std::string, std::string> projectPaths(const std::vector<Project>& projects) {
    std::map<std::string, const Project*> byID;
    for (const auto& p : projects) byID.emplace(p.id, &p);
    std::map<std::string, std::string> paths;
    for (const auto& [id, project] : byID) {
        std::vector<const std::string*> names = {&project->name};
        // Seeding the visited set with the project's own id stops a project that names itself as
        // parent at once.
        std::unordered_set<std::string> visited = {id};
        const Project* current = project;
        while (current->parentID) {
            auto parent = byID.find(*current->parentID);
            // The walk stops at a missing parent or a repeat: for A whose parent is B whose parent
            // is A, the names for A are A then B, and the path is "B / A".
            if (parent == byID.end() || !visited.insert(parent->first).second) break;
            names.push_back(&parent->second->name);
            current = parent->second;
        }
        std::string path;
        // Names were gathered from the project up to its root, so they are joined in reverse to
        // put the root first.
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (it != names.rbegin()) path += " / ";
            path += **it;
        }
        // The joined path is passed through text::validUtf8 once, covering every name in it.
        paths.emplace(id, text::validUtf8(path));
    }
    return paths;
}

}  // namespace kelto::Exporter
