#include "reporting/report_queries.h"

#include <unicode/calendar.h>

#include <algorithm>
#include <string>

namespace kelto::ReportQueries {
namespace {

constexpr double kMinimumDaySeconds = 60.0;
constexpr int kWeekdayAverageWeeks = 8;

// Whole calendar days from `from` to `to`; 0 when the calendar cannot tell.
int daysBetween(Date from, Date to, const Calendar& calendar) {
    auto cal = calendar.makeIcuCalendar();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(secondsSince1970(from) * 1000.0, status);
    const int32_t days = cal->fieldDifference(secondsSince1970(to) * 1000.0, UCAL_DATE, status);
    return U_SUCCESS(status) ? days : 0;
}

std::optional<std::string> optionalText(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return column.getString();
}

}  // namespace

std::vector<StatSegment> statSegments(db::Connection& db, const DateInterval& interval) {
    const double start = secondsSince1970(interval.start);
    const double end = secondsSince1970(interval.end);
    auto st = db::prepare(db,
                          "SELECT app_id, project_id, started_at, ended_at\n"
                          "FROM activity_segment\n"
                          "WHERE deleted = 0 AND ended_at > :start AND started_at < :end\n"
                          "ORDER BY started_at",
                          db::NamedArguments{{":start", start}, {":end", end}});
    std::vector<StatSegment> out;
    while (st.executeStep()) {
        out.push_back(
            StatSegment{st.getColumn(0).getString(), optionalText(st.getColumn(1)),
                        dateFromSecondsSince1970(std::max(st.getColumn(2).getDouble(), start)),
                        dateFromSecondsSince1970(std::min(st.getColumn(3).getDouble(), end))});
    }
    return out;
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
        out[st.getColumn(0).getString()][optionalText(st.getColumn(1))] =
            st.getColumn(2).getDouble();
    }
    return out;
}

DayRange comparisonDays(const PeriodSelection& selection, Date now, const Calendar& calendar) {
    const DateInterval current = selection.interval(calendar);
    const DateInterval prior = selection.stepped(-1, calendar).interval(calendar);
    Date end = prior.end;
    if (current.start <= now && now <= current.end) {
        const int elapsed = daysBetween(current.start, calendar.startOfDay(now), calendar);
        const Date cut = calendar.adding(CalendarUnit::day, elapsed + 1, prior.start);
        end = std::min(end, cut);
    }
    DayRange range{DayKey::string(prior.start, calendar), DayKey::string(end - 1.0, calendar)};
    range.last = std::max(range.first, range.last);
    return range;
}

double total(db::Connection& db, const DayRange& days) {
    return db::fetchOne<double>(
               db, "SELECT COALESCE(SUM(seconds), 0) FROM daily_rollup WHERE day BETWEEN ? AND ?",
               days.first, days.last)
        .value_or(0);
}

std::optional<double> weekdayAverage(db::Connection& db, Date dayStart, const Calendar& calendar) {
    db::Arguments keys;
    for (int k = 1; k <= kWeekdayAverageWeeks; ++k) {
        keys.emplace_back(
            DayKey::string(calendar.adding(CalendarUnit::weekOfYear, -k, dayStart), calendar));
    }
    // HAVING tests the day's sum, not the seconds of one of its rollup rows.
    const std::string sql = "SELECT SUM(seconds) AS seconds FROM daily_rollup\nWHERE day IN (" +
                            db::placeholders(keys.size()) +
                            ")\nGROUP BY day\nHAVING SUM(seconds) >= ?";
    const auto sums = db::fetchAll<double>(db, sql, keys, kMinimumDaySeconds);
    if (sums.empty()) return std::nullopt;
    double sum = 0;
    for (double s : sums) sum += s;
    return sum / static_cast<double>(sums.size());
}

}  // namespace kelto::ReportQueries
