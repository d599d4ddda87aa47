/*
 * Runs the read queries of recorded activity on an SQLite connection. Interval queries build their
 * SQL from SegmentOverlap's condition and arguments, adding their own named arguments through
 * overlapping, while day-range queries sum daily_rollup rows. Segment readers go through
 * streamSegments, which clips each row to the interval, ends it through CountedEnds and repairs
 * invalid UTF-8 before handing a SegmentView to the visitor. The vector-returning readers collect
 * owning copies of those views. Each call prepares and steps its own statement.
 */
#include "storage/activity_queries.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "db/row.h"
#include "storage/counted_ends.h"
#include "storage/rollups.h"
#include "storage/segment_overlap.h"

namespace kelto::ActivityQueries {
namespace {

// Columns are read by name, so every query passed here must alias them app_id, name and seconds; a
// statement with no rows gives an empty vector.
std::vector<AppUsage> readUsage(SQLite::Statement& st) {
    std::vector<AppUsage> out;
    while (st.executeStep()) {
        const db::Row row(st);
        out.push_back(AppUsage{row.text("app_id"), row.text("name"), row.real("seconds")});
    }
    return out;
}

// The interval's arguments and more.
db::NamedArguments overlapping(db::NamedArguments arguments, const db::NamedArguments& more) {
    // The extra arguments are appended after the interval's, in the order given, with no check for
    // a name that occurs in both lists.
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

}  // namespace

std::vector<AppUsage> appUsage(db::Connection& db, const DateInterval& interval,
                               const std::optional<std::string>& excludingSegment) {
    // A stored end past the segment's day (a clock far ahead) counts on no later day, not even
    // as an app without time. Short segments keep their stored end without a date conversion,
    // as the segments read one by one do (CountedEnds).
    static const std::string end = Rollups::countedEnd(Rollups::Placed::always);
    // SUM adds each segment's seconds clipped to :start and :end, with its end taken from the
    // counted-end expression. The extra end test drops a segment whose counted end is not after
    // :start, so a segment that only touches the start is not listed with zero seconds. A NULL
    // :excluded keeps every segment, and equal sums are ordered by name.
    auto st = db::prepare(db,
                          "SELECT s.app_id AS app_id,\n"
                          "       COALESCE(a.name, s.app_id) AS name,\n"
                          "       SUM(" +
                              SegmentOverlap::clippedSeconds(":start", ":end", end) +
                              ") AS seconds\n"
                              "FROM activity_segment s\n"
                              "LEFT JOIN app a ON a.id = s.app_id\n"
                              "WHERE " +
                              std::string(SegmentOverlap::condition) +
                              "\n"
                              "  AND " +
                              end +
                              " > :start\n"
                              "  AND (:excluded IS NULL OR s.id != :excluded)\n"
                              "GROUP BY s.app_id\n"
                              "ORDER BY seconds DESC, name",
                          overlapping(SegmentOverlap::arguments(interval),
                                      {{":excluded", db::argument(excludingSegment)}}));
    return readUsage(st);
}

// BETWEEN includes both day keys, so a range whose first and last are the same day reads that one
// day.
std::vector<AppUsage> appUsage(db::Connection& db, const DayRange& days) {
    // HAVING tests the group's sum: a bare "seconds" there would name the rollup column of one
    // row of the group.
    auto st = db::prepare(db,
                          "SELECT r.app_id AS app_id, COALESCE(a.name, r.app_id) AS name, "
                          "SUM(r.seconds) AS seconds\n"
                          "FROM daily_rollup r\n"
                          "LEFT JOIN app a ON a.id = r.app_id\n"
                          "WHERE r.day BETWEEN ? AND ?\n"
                          "GROUP BY r.app_id\n"
                          "HAVING SUM(r.seconds) > 0\n"
                          "ORDER BY seconds DESC, name",
                          days.first, days.last);
    return readUsage(st);
}

DayTotals dailyTotals(db::Connection& db, const std::optional<std::string>& appID,
                      const DayRange& days) {
    // When appID is empty, :app is bound to NULL, so the app test holds for every row and each day
    // sums all apps. A day without rollup rows yields no row and so no map entry.
    auto st = db::prepare(
        db,
        "SELECT day, SUM(seconds) AS seconds\n"
        "FROM daily_rollup\n"
        "WHERE day BETWEEN :first AND :last AND (:app IS NULL OR app_id = :app)\n"
        "GROUP BY day",
        db::NamedArguments{
            {":first", days.first}, {":last", days.last}, {":app", db::argument(appID)}});
    DayTotals out;
    while (st.executeStep()) {
        const db::Row row(st);
        out[row.text("day")] = row.real("seconds");
    }
    return out;
}

std::map<std::string, DayTotals> dailyTotalsByApp(db::Connection& db, const DayRange& days) {
    // GROUP BY gives one row per app and day; an app gets an outer entry only when it has a rollup
    // row in the range.
    auto st = db::prepare(db,
                          "SELECT app_id, day, SUM(seconds) AS seconds\n"
                          "FROM daily_rollup\n"
                          "WHERE day BETWEEN ? AND ?\n"
                          "GROUP BY app_id, day",
                          days.first, days.last);
    std::map<std::string, DayTotals> out;
    while (st.executeStep()) {
        const db::Row row(st);
        out[row.text("app_id")][row.text("day")] = row.real("seconds");
    }
    return out;
}

namespace {

// The app's live segments that overlap the interval: `column` of each.
template <class T>
std::vector<T> appSegments(db::Connection& db, std::string_view column, const std::string& appID,
                           const DateInterval& interval) {
    // The column name is pasted into the SQL text, so callers pass only fixed names ("id",
    // "rowid"), and T must match that column's type for fetchAll.
    return db::fetchAll<T>(db,
                           "SELECT s." + std::string(column) + " FROM activity_segment s\nWHERE " +
                               std::string(SegmentOverlap::condition) + "\n  AND s.app_id = :app",
                           overlapping(SegmentOverlap::arguments(interval), {{":app", appID}}));
}

}  // namespace

std::vector<std::string> segmentIDs(db::Connection& db, const std::string& appID,
                                    const DateInterval& interval) {
    return appSegments<std::string>(db, "id", appID, interval);
}

std::vector<std::int64_t> segmentRows(db::Connection& db, const std::string& appID,
                                      const DateInterval& interval) {
    return appSegments<std::int64_t>(db, "rowid", appID, interval);
}

namespace {

// Streams the live segments overlapping the interval that also satisfy `filter`, clipped, by
// start. Texts are handed out as stored unless they are not valid UTF-8.
void streamSegments(db::Connection& db, const DateInterval& interval, std::string_view filter,
                    const db::NamedArguments& arguments, SegmentFields fields,
                    const SegmentVisitor& visit, const SegmentOverlap::Starts& starts = {}) {
    // With timesAndContext the id, app, name and project columns are selected as NULL and the app
    // join is dropped. Every column keeps its position, so the Column enum indexes both shapes.
    const bool all = fields == SegmentFields::all;
    auto st = db::prepare(
        db,
        std::string(all ? "SELECT s.id, s.app_id, COALESCE(a.name, s.app_id) AS app_name, "
                        : "SELECT NULL, NULL, NULL, ") +
            "s.started_at, s.ended_at,\n"
            "       s.context_type, s.context_value, s.context_domain, s.context_root, "
            "s.window_title, " +
            (all ? "s.project_id, s.rowid\n"
                   "FROM activity_segment s\n"
                   "LEFT JOIN app a ON a.id = s.app_id\n"
                 : "NULL, s.rowid\nFROM activity_segment s\n") +
            "WHERE " +
            std::string(SegmentOverlap::condition) + "\n  AND " + std::string(filter) +
            "\n"
            "ORDER BY s.started_at",
        overlapping(SegmentOverlap::arguments(interval, starts), arguments));
    // The enumerators follow the select list's order exactly; reordering one without the other
    // reads the wrong columns. count sizes the repair buffers.
    enum Column { id, app, appName, start, end, type, value, domain, root, title, project, rowid,
                  count };
    // One buffer per column holds repaired text, so a view returned by textOf stays valid until
    // that column is read on the next row. The SegmentView is built and visited before then.
    std::array<std::string, count> repaired;
    const db::Row row(st);
    const auto textOf = [&](Column column) -> std::optional<std::string_view> {
        auto bytes = row.storedBytes(column);
        // A NULL column gives nullopt and valid bytes are passed through as a view of the stored
        // text; only invalid bytes are copied and repaired.
        if (!bytes || text::isValidUtf8(*bytes)) return bytes;
        return repaired[column] = text::validUtf8(*bytes);
    };
    // The rowid condition lets CountedEnds look up one segment; the lambda supplies the current
    // row's rowid only when it is asked for.
    CountedEnds ends(db, "s.rowid = ?");
    while (st.executeStep()) {
        const double startedAt = row.real(start);
        const auto clipped = SegmentOverlap::clipped(
            startedAt,
            ends.of(startedAt, row.real(end), [&] { return db::Arguments{row.integer(rowid)}; }),
            interval);
        const auto typeText = row.storedBytes(type);
        // Ids and names read as empty strings when NULL, as they always are in the timesAndContext
        // shape.
        visit(SegmentView{
            .id = textOf(id).value_or(""),
            .appID = textOf(app).value_or(""),
            .appName = textOf(appName).value_or(""),
            .startedAt = clipped.start,
            .endedAt = clipped.end,
            .contextType = coding::readOptionalEnum<ContextType>(typeText, "contextType"),
            .contextValue = textOf(value),
            .contextDomain = textOf(domain),
            .contextRoot = textOf(root),
            .windowTitle = textOf(title),
            .projectID = textOf(project),
            .row = row.integer(rowid),
        });
    }
}

// copy() turns each view into an owning TimelineSegment. This is needed because a view is valid
// only during its visitor call.
std::vector<TimelineSegment> copies(const std::function<void(const SegmentVisitor&)>& read) {
    std::vector<TimelineSegment> out;
    read([&](const SegmentView& segment) { out.push_back(segment.copy()); });
    return out;
}

}  // namespace

void visitSegments(db::Connection& db, const DateInterval& interval,
                   const std::optional<std::string>& appID, SegmentFields fields,
                   const SegmentVisitor& visit, const SegmentOverlap::Starts& starts) {
    // An app's segments are read through the app's index.
    if (appID) {
        return streamSegments(db, interval, "s.app_id = :app", {{":app", *appID}}, fields, visit,
                              starts);
    }
    // The filter "1" holds for every row, so only the overlap condition limits the segments.
    streamSegments(db, interval, "1", {}, fields, visit, starts);
}

void visitProjectSegments(db::Connection& db, const DateInterval& interval,
                          const std::set<std::string>& projectIDs,
                          const SegmentVisitor& visit) {
    // Without projects the visitor is never called and no statement is prepared.
    if (projectIDs.empty()) return;
    // One parameter per id; the project index then reads only these projects' segments.
    db::NamedArguments ids;
    std::string list;
    for (const auto& id : projectIDs) {
        // The list's size before each insertion numbers the names. For example, ids {"a", "b"}
        // give ":project0, :project1" bound to "a" and "b", so the names never collide.
        const std::string name = ":project" + std::to_string(ids.size());
        list += (ids.empty() ? "" : ", ") + name;
        ids.emplace_back(name, id);
    }
    // Project reads always carry all fields and no start restriction.
    streamSegments(db, interval, "s.project_id IN (" + list + ")", ids, SegmentFields::all, visit);
}

std::vector<TimelineSegment> timelineSegments(db::Connection& db, const DateInterval& interval,
                                              const std::optional<std::string>& appID) {
    return copies([&](const SegmentVisitor& visit) {
        visitSegments(db, interval, appID, SegmentFields::all, visit);
    });
}

std::vector<TimelineSegment> projectTimelineSegments(db::Connection& db,
                                                     const DateInterval& interval,
                                                     const std::set<std::string>& projectIDs) {
    return copies([&](const SegmentVisitor& visit) {
        visitProjectSegments(db, interval, projectIDs, visit);
    });
}

std::vector<ActivitySegment> segmentsStartedSince(db::Connection& db, Date since) {
    // Rows are read whole, neither clipped nor ordered; the comparison with since includes a
    // segment starting exactly then.
    return db::fetchAll<ActivitySegment>(
        db, "SELECT * FROM activity_segment WHERE deleted = 0 AND started_at >= ?", since);
}

std::vector<TrackedApp> liveApps(db::Connection& db) {
    // ORDER BY name compares bytes under SQLite's default collation.
    return db::fetchAll<TrackedApp>(db, "SELECT * FROM app WHERE deleted = 0 ORDER BY name");
}

std::vector<ContextGroup> contextBreakdown(db::Connection& db, const std::string& appID,
                                           const DateInterval& interval) {
    ContextBreakdown::Builder builder;
    // Only times and context are streamed, the cheaper row shape; the builder groups each view as
    // it arrives, so no rows are kept.
    visitSegments(db, interval, appID, SegmentFields::timesAndContext,
                  [&](const SegmentView& segment) { builder.add(segment); });
    return builder.take();
}

}  // namespace kelto::ActivityQueries
