/*
 * The SQL reads behind a report over the daily_rollup, app and schedule-free segment data.
 * rollupFigures scans the days' rollup rows once and builds both the per-app usage list and the
 * per-day-and-project map in memory, keying ids through InternedIds instead of strings per row.
 * comparisonDays and weekdayAverage work out day keys with the calendar and pass them to summing
 * queries. statSegmentTable reads through PartedSegmentRead without a pool, so it always reads in
 * one part.
 */
#include "reporting/report_queries.h"

#include <unicode/calendar.h>

#include <algorithm>
#include <string>

#include "db/row.h"
#include "reporting/parted_segment_read.h"

namespace kelto::ReportQueries {
namespace {

// A day under one minute is left out of the weekday average, as if it had no rows.
constexpr double kMinimumDaySeconds = 60.0;
// The number of earlier same weekdays that weekdayAverage looks at.
constexpr int kWeekdayAverageWeeks = 8;

// Whole calendar days from `from` to `to`; 0 when the calendar cannot tell.
int daysBetween(Date from, Date to, const Calendar& calendar) {
    // ICU works in milliseconds; fieldDifference counts whole days from the set time to the
    // target. Any failed status gives 0 rather than a partial count.
    auto cal = calendar.makeIcuCalendar();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(secondsSince1970(from) * 1000.0, status);
    const int32_t days = cal->fieldDifference(secondsSince1970(to) * 1000.0, UCAL_DATE, status);
    return U_SUCCESS(status) ? days : 0;
}

}  // namespace

SegmentTable statSegmentTable(db::Connection& db, const DateInterval& interval) {
    // Without a pool the read is one part, whatever the clock says.
    return PartedSegmentRead(nullptr, interval, currentDate()).finish(db);
}

std::vector<StatSegment> statSegments(db::Connection& db, const DateInterval& interval) {
    return statSegmentTable(db, interval).segments();
}

std::map<std::string, ProjectSeconds> dailyByProject(db::Connection& db, const DayRange& days) {
    // HAVING tests the group's sum: a bare "seconds" there would name the rollup column of one
    // row of the group.
    auto st = db::prepare(db,
                          "SELECT day, project_id, SUM(seconds) AS seconds\n"
                          "FROM daily_rollup\n"
                          "WHERE day BETWEEN ? AND ?\n"
                          "GROUP BY day, project_id\n"
                          "HAVING SUM(seconds) > 0",
                          days.first, days.last);
    std::map<std::string, ProjectSeconds> out;
    while (st.executeStep()) {
        const db::Row row(st);
        // A null project id reads as none, the key of unassigned time.
        out[row.text(0)][row.optionalText(1)] = row.real(2);
    }
    return out;
}

RollupFigures rollupFigures(db::Connection& db, const DayRange& days) {
    InternedIds ids;
    // Sums by app key, and by day and project key; days come in key order from the index.
    std::vector<double> appSeconds;
    std::vector<bool> appSeen;
    std::vector<std::string> dayKeys;
    std::map<std::string, std::size_t, std::less<>> dayIndexes;
    std::size_t dayIndex = 0;
    std::map<std::pair<std::size_t, InternedIds::Key>, double> dayProjectSeconds;
    auto st = db::prepare(db,
                          "SELECT day, app_id, project_id, seconds FROM daily_rollup\n"
                          "WHERE day BETWEEN ? AND ?",
                          days.first, days.last);
    while (st.executeStep()) {
        const db::Row row(st);
        // A null day reads as an empty view and is grouped as its own day key.
        const std::string_view day = row.storedBytes(0).value_or(std::string_view());
        // Rows of one day arrive together, so the current day is compared first. Only a new day is
        // repaired and looked up in the map, once per change rather than once per row.
        if (dayKeys.empty() || dayKeys[dayIndex] != day) {
            std::string key = db::repairedText(day);
            auto [found, added] = dayIndexes.try_emplace(key, dayKeys.size());
            if (added) dayKeys.push_back(std::move(key));
            dayIndex = found->second;
        }
        const InternedIds::Key app = ids.keyOfStored(row.storedBytes(1));
        const InternedIds::Key project = ids.keyOfStored(row.storedBytes(2));
        const double seconds = row.real(3);
        // Apps and projects share one InternedIds, so a new key of either can exceed the per-app
        // vectors; they grow before app is used as an index.
        if (appSeconds.size() < ids.size()) {
            appSeconds.resize(ids.size(), 0.0);
            appSeen.resize(ids.size(), false);
        }
        appSeconds[app] += seconds;
        appSeen[app] = true;
        dayProjectSeconds[{dayIndex, project}] += seconds;
    }

    RollupFigures out;
    for (const auto& [dayAndProject, seconds] : dayProjectSeconds) {
        // Only positive sums are kept, matching the HAVING of dailyByProject.
        if (seconds > 0) {
            out.dailyByProject[dayKeys[dayAndProject.first]][ids.id(dayAndProject.second)] =
                seconds;
        }
    }
    // An app missing from this table keeps its id as its display name below.
    std::map<std::string, std::string, std::less<>> names;
    auto apps = db::prepare(db, "SELECT id, name FROM app");
    while (apps.executeStep()) {
        const db::Row row(apps);
        names.emplace(row.text(0), row.text(1));
    }
    for (std::size_t key = 0; key < appSeconds.size(); ++key) {
        // The vectors also have slots for project keys, which appSeen leaves false, so those are
        // skipped. Sums that are not positive are also skipped, and the negated test drops NaN as
        // well.
        if (!appSeen[key] || !(appSeconds[key] > 0)) continue;
        // A key with no id gives an empty app id.
        const std::string id = ids.id(static_cast<InternedIds::Key>(key)).value_or("");
        const auto name = names.find(id);
        out.appUsage.push_back(
            AppUsage{id, name != names.end() ? name->second : id, appSeconds[key]});
    }
    // Name, then id, breaks ties of equal seconds, so the order never depends on key order.
    std::sort(out.appUsage.begin(), out.appUsage.end(), [](const AppUsage& a, const AppUsage& b) {
        if (a.seconds != b.seconds) return a.seconds > b.seconds;
        if (a.name != b.name) return a.name < b.name;
        return a.appID < b.appID;
    });
    return out;
}

DayRange comparisonDays(const PeriodSelection& selection, Date now, const Calendar& calendar) {
    const DateInterval current = selection.interval(calendar);
    const DateInterval prior = selection.stepped(-1, calendar).interval(calendar);
    Date end = prior.end;
    // Cuts only when now lies inside the current period. With a week started Monday and now on
    // Wednesday afternoon, elapsed is 2 and the cut is the prior Thursday 00:00, so the range is
    // the prior Monday to Wednesday.
    if (current.start <= now && now <= current.end) {
        const int elapsed = daysBetween(current.start, calendar.startOfDay(now), calendar);
        const Date cut = calendar.adding(CalendarUnit::day, elapsed + 1, prior.start);
        end = std::min(end, cut);
    }
    DayRange range{DayKey::string(prior.start, calendar), DayKey::string(end - 1.0, calendar)};
    // Keeps the range from running backwards, as compared by string, when the cut lands at or
    // before the prior start.
    range.last = std::max(range.first, range.last);
    return range;
}

double total(db::Connection& db, const DayRange& days) {
    // COALESCE turns a sum over no rows into 0 instead of NULL.
    return db::fetchOne<double>(
               db, "SELECT COALESCE(SUM(seconds), 0) FROM daily_rollup WHERE day BETWEEN ? AND ?",
               days.first, days.last)
        .value_or(0);
}

std::optional<double> weekdayAverage(db::Connection& db, Date dayStart, const Calendar& calendar) {
    db::Arguments keys;
    // k = 1 to 8 gives the same weekday one to eight weeks before dayStart.
    for (int k = 1; k <= kWeekdayAverageWeeks; ++k) {
        keys.emplace_back(
            DayKey::string(calendar.adding(CalendarUnit::weekOfYear, -k, dayStart), calendar));
    }
    // HAVING tests the day's sum, not the seconds of one of its rollup rows.
    const std::string sql = "SELECT SUM(seconds) AS seconds FROM daily_rollup\nWHERE day IN (" +
                            db::placeholders(keys.size()) +
                            ")\nGROUP BY day\nHAVING SUM(seconds) >= ?";
    // The key arguments fill the IN list and the minimum binds last. With day totals of 3600, 1800
    // and 30 s, the 30 is dropped and the mean is 2700.
    const auto sums = db::fetchAll<double>(db, sql, keys, kMinimumDaySeconds);
    if (sums.empty()) return std::nullopt;
    double sum = 0;
    for (double s : sums) sum += s;
    return sum / static_cast<double>(sums.size());
}

}  // namespace kelto::ReportQueries
