#include "storage/activity_queries.h"

#include <algorithm>

#include "storage/segment_limits.h"

namespace kelto::ActivityQueries {
namespace {

// A segment that ends after an interval's start started less than the longest segment before
// it: that bounds the index range the interval statements read.
constexpr double kLongestSegment = kLongestSegmentSeconds;

std::optional<std::string> optionalText(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return column.getString();
}

std::vector<AppUsage> readUsage(SQLite::Statement& st) {
    std::vector<AppUsage> out;
    while (st.executeStep()) {
        out.push_back(AppUsage{st.getColumn("app_id").getString(), st.getColumn("name").getString(),
                               st.getColumn("seconds").getDouble()});
    }
    return out;
}

}  // namespace

std::vector<AppUsage> appUsage(db::Connection& db, const DateInterval& interval,
                               const std::optional<std::string>& excludingSegment) {
    const double start = secondsSince1970(interval.start);
    auto st =
        db::prepare(db,
                    "SELECT s.app_id AS app_id,\n"
                    "       COALESCE(a.name, s.app_id) AS name,\n"
                    "       SUM(MIN(s.ended_at, :end) - MAX(s.started_at, :start)) AS seconds\n"
                    "FROM activity_segment s\n"
                    "LEFT JOIN app a ON a.id = s.app_id\n"
                    "WHERE s.deleted = 0\n"
                    "  AND s.ended_at > :start\n"
                    "  AND s.started_at < :end\n"
                    "  AND s.started_at > :earliest\n"
                    "  AND (:excluded IS NULL OR s.id != :excluded)\n"
                    "GROUP BY s.app_id\n"
                    "ORDER BY seconds DESC, name",
                    db::NamedArguments{{":start", start},
                                       {":end", secondsSince1970(interval.end)},
                                       {":earliest", start - kLongestSegment},
                                       {":excluded", db::argument(excludingSegment)}});
    return readUsage(st);
}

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
        out[st.getColumn("day").getString()] = st.getColumn("seconds").getDouble();
    }
    return out;
}

std::map<std::string, DayTotals> dailyTotalsByApp(db::Connection& db, const DayRange& days) {
    auto st = db::prepare(db,
                          "SELECT app_id, day, SUM(seconds) AS seconds\n"
                          "FROM daily_rollup\n"
                          "WHERE day BETWEEN ? AND ?\n"
                          "GROUP BY app_id, day",
                          days.first, days.last);
    std::map<std::string, DayTotals> out;
    while (st.executeStep()) {
        out[st.getColumn("app_id").getString()][st.getColumn("day").getString()] =
            st.getColumn("seconds").getDouble();
    }
    return out;
}

std::vector<std::string> segmentIDs(db::Connection& db, const std::string& appID,
                                    const DateInterval& interval) {
    const double start = secondsSince1970(interval.start);
    return db::fetchAll<std::string>(
        db,
        "SELECT id FROM activity_segment\n"
        "WHERE deleted = 0 AND app_id = ? AND ended_at > ? AND started_at < ? AND started_at > ?",
        appID, start, secondsSince1970(interval.end), start - kLongestSegment);
}

std::vector<TimelineSegment> timelineSegments(db::Connection& db, const DateInterval& interval,
                                              const std::optional<std::string>& appID) {
    const double start = secondsSince1970(interval.start);
    const double end = secondsSince1970(interval.end);
    auto st =
        db::prepare(db,
                    "SELECT s.id, s.app_id, COALESCE(a.name, s.app_id) AS app_name, s.started_at, "
                    "s.ended_at,\n"
                    "       s.context_type, s.context_value, s.context_domain, s.context_root, "
                    "s.window_title, s.project_id\n"
                    "FROM activity_segment s\n"
                    "LEFT JOIN app a ON a.id = s.app_id\n"
                    "WHERE s.deleted = 0\n"
                    "  AND s.ended_at > :start\n"
                    "  AND s.started_at < :end\n"
                    "  AND s.started_at > :earliest\n"
                    "  AND (:app IS NULL OR s.app_id = :app)\n"
                    "ORDER BY s.started_at",
                    db::NamedArguments{{":start", start},
                                       {":end", end},
                                       {":earliest", start - kLongestSegment},
                                       {":app", db::argument(appID)}});
    std::vector<TimelineSegment> out;
    while (st.executeStep()) {
        auto type = optionalText(st.getColumn("context_type"));
        out.push_back(TimelineSegment{
            .id = st.getColumn("id").getString(),
            .appID = st.getColumn("app_id").getString(),
            .appName = st.getColumn("app_name").getString(),
            .startedAt =
                dateFromSecondsSince1970(std::max(st.getColumn("started_at").getDouble(), start)),
            .endedAt =
                dateFromSecondsSince1970(std::min(st.getColumn("ended_at").getDouble(), end)),
            .contextType = type ? parseEnum<ContextType>(*type) : std::nullopt,
            .contextValue = optionalText(st.getColumn("context_value")),
            .contextDomain = optionalText(st.getColumn("context_domain")),
            .contextRoot = optionalText(st.getColumn("context_root")),
            .windowTitle = optionalText(st.getColumn("window_title")),
            .projectID = optionalText(st.getColumn("project_id")),
        });
    }
    return out;
}

std::vector<ActivitySegment> segmentsStartedSince(db::Connection& db, Date since) {
    return db::fetchAll<ActivitySegment>(
        db, "SELECT * FROM activity_segment WHERE deleted = 0 AND started_at >= ?", since);
}

std::vector<TrackedApp> liveApps(db::Connection& db) {
    return db::fetchAll<TrackedApp>(db, "SELECT * FROM app WHERE deleted = 0 ORDER BY name");
}

std::vector<ContextGroup> contextBreakdown(db::Connection& db, const std::string& appID,
                                           const DateInterval& interval) {
    return ContextBreakdown::group(timelineSegments(db, interval, appID));
}

}  // namespace kelto::ActivityQueries
