#include "storage/rollups.h"

#include <fmt/ranges.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"
#include "storage/local_settings.h"
#include "storage/segment_limits.h"
#include "storage/segment_overlap.h"

namespace kelto::Rollups {
namespace {

// Widest offset from GMT a segment can have: the window of rebuilt segments reaches this far
// before the first day and past the last.
constexpr double kMaximumOffset = 50400;
constexpr double kDaySeconds = 86400;
// 00:00 UTC of 9999-12-31, the last day SQLite's date functions name.
constexpr double kLatestDay = 253402214400;
// Where raising totals an older version stored short goes on: the next day key; none left
// when empty.
const std::string kShortTotalsKey = "rollups.shortTotalsFrom";

const std::string kInsertHead =
    "INSERT INTO daily_rollup (day, device_id, app_id, project_id, seconds)\nSELECT ";
// A segment counts on the day it starts.
const std::string kGroupedSum =
    " AS day, device_id, app_id, project_id, SUM(" + countedSeconds(Placed::always) + ")";
const std::string kLiveSegments = "\nFROM activity_segment s\nWHERE deleted = 0";
const std::string kGroupedColumns = kGroupedSum + kLiveSegments;
const std::string kGroupBy = "\nGROUP BY day, device_id, app_id, project_id";

// 00:00 UTC of a "yyyy-MM-dd" key, as seconds since 1970.
class DayParser {
public:
    DayParser() {
        UErrorCode status = U_ZERO_ERROR;
        format_ = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"yyyy-MM-dd"),
                                                          icu::Locale("en_US_POSIX"), status);
        if (U_FAILURE(status)) {
            format_.reset();
            return;
        }
        format_->adoptTimeZone(icu::TimeZone::getGMT()->clone());
        format_->setLenient(false);
    }

    std::optional<double> parse(const std::string& key) const {
        if (!format_) return std::nullopt;
        auto text = icu::UnicodeString::fromUTF8(key);
        icu::ParsePosition position(0);
        UDate date = format_->parse(text, position);
        if (position.getErrorIndex() >= 0 || position.getIndex() != text.length()) {
            return std::nullopt;
        }
        return date / 1000.0;
    }

private:
    std::unique_ptr<icu::SimpleDateFormat> format_;
};

}  // namespace

std::string countedEnd(Placed placed) {
    const std::string midnight =
        "(CAST(strftime('%s', " + std::string(dayExpression) + ") AS REAL) - s.tz_offset)";
    // The midnight lies less than a day before the start, so an end this close to the start is
    // taken as recorded without the midnight's two date conversions, which cost most of the
    // sum. A segment without a day has no midnight: its count stays none.
    static_assert(kRecordedNearStartSeconds < kLongestSegmentSeconds - kDaySeconds);
    const std::string recordedNearStart =
        placed == Placed::always
            ? "s.ended_at <= s.started_at + " + std::to_string(kRecordedNearStartSeconds) + " OR "
            : "";
    return "CASE WHEN " + recordedNearStart + "s.ended_at <= " + midnight + " + " +
           std::to_string(kLongestSegmentSeconds) + " THEN s.ended_at ELSE " + midnight +
           " + 86400 END";
}

std::string countedSeconds(Placed placed) {
    return SegmentOverlap::clippedSeconds("s.started_at", countedEnd(placed));
}

void rebuild(const std::set<std::string>& days, db::Connection& db) {
    if (days.empty()) return;
    db::Arguments keys(days.begin(), days.end());
    std::string placeholders = db::placeholders(keys.size());
    db::execute(db, "DELETE FROM daily_rollup WHERE day IN (" + placeholders + ")", keys);

    DayParser parser;
    std::optional<double> first, last;
    for (const auto& day : days) {
        auto start = parser.parse(day);
        if (!start) continue;
        first = first ? std::min(*first, *start) : *start;
        last = last ? std::max(*last, *start) : *start;
    }
    if (!first) return;
    double from = *first - kMaximumOffset;
    double to = *last + 86400 + kMaximumOffset;
    db::execute(db,
                kInsertHead + std::string(dayExpression) + kGroupedColumns +
                    "\n  AND started_at >= ? AND started_at < ?\n  AND " +
                    std::string(dayExpression) + " IN (" + placeholders + ")" + kGroupBy,
                from, to, keys);
}

std::optional<double> endOfStarts(const std::string& day) {
    auto start = DayParser().parse(day);
    if (!start) return std::nullopt;
    return *start + 86400 + kMaximumOffset;
}

void raiseShortTotals(const std::string& first, const std::string& last, db::Connection& db) {
    DayParser parser;
    const auto from = parser.parse(first);
    const auto to = parser.parse(last);
    if (!from || !to) return;
    const std::string day(dayExpression);
    // Start plus offset passes over the window's segments of the days around before their day is
    // computed (a second to spare on either side for the day's rounding to milliseconds).
    db::execute(db,
                "UPDATE daily_rollup SET seconds = counted.seconds\nFROM (SELECT " + day +
                    kGroupedSum + " AS seconds" + kLiveSegments +
                    "\n  AND started_at >= ? AND started_at < ?"
                    "\n  AND started_at + tz_offset >= ? AND started_at + tz_offset < ?\n  AND " +
                    day + " BETWEEN ? AND ?" + kGroupBy +
                    ") AS counted\n"
                    "WHERE daily_rollup.day = counted.day AND daily_rollup.device_id = "
                    "counted.device_id\n"
                    "  AND daily_rollup.app_id IS counted.app_id\n"
                    "  AND daily_rollup.project_id IS counted.project_id\n"
                    "  AND daily_rollup.seconds < counted.seconds",
                *from - kMaximumOffset, *to + kDaySeconds + kMaximumOffset, *from - 1,
                *to + kDaySeconds + 1, first, last);
}

double shortTotalsLastDay(double firstDay, std::optional<double> beyond, double latest) {
    // A unit over n days reads the starts from 14 hours before the first to 14 hours after the
    // nth; the latest start falls on a day no later than 14 hours after it.
    const double days = beyond ? std::floor((*beyond - kMaximumOffset - firstDay) / kDaySeconds)
                               : std::floor((latest + kMaximumOffset - firstDay) / kDaySeconds) + 1;
    return std::min(firstDay + (std::max(days, 1.0) - 1) * kDaySeconds,
                    std::max(firstDay, kLatestDay));
}

namespace {

// The days, first and last, of the next unit from the stored position; none once every day
// is done.
std::optional<std::pair<std::string, std::string>> nextShortTotalsDays(
    const std::optional<std::vector<std::string>>& position, int segmentsPerUnit,
    db::Connection& db) {
    const DayParser parser;
    // The first day from the position on that holds a segment's start, whatever its offset.
    const auto from =
        position && position->size() == 1 ? parser.parse(position->front()) : std::nullopt;
    const auto first = db::fetchOne<std::optional<std::string>>(
        db,
        "SELECT MAX(IFNULL(?1, ''), strftime('%Y-%m-%d', MIN(started_at) - ?2, 'unixepoch')) "
        "FROM activity_segment WHERE deleted = 0 AND typeof(started_at) IN ('integer', 'real') "
        "AND started_at >= ?3",
        db::argument(from ? std::optional(position->front()) : std::nullopt), kMaximumOffset,
        from ? *from - kMaximumOffset : -std::numeric_limits<double>::max());
    const auto firstDay = first && *first ? parser.parse(**first) : std::nullopt;
    if (!firstDay) return std::nullopt;
    // The budget is counted on the index of starts alone.
    const std::string starts =
        "FROM activity_segment WHERE typeof(started_at) IN ('integer', 'real')";
    const auto beyond = db::fetchOne<double>(
        db,
        "SELECT started_at " + starts + " AND started_at >= ? ORDER BY started_at LIMIT 1 OFFSET ?",
        *firstDay - kMaximumOffset, segmentsPerUnit);
    const double latest =
        beyond ? *firstDay
               : db::fetchOne<double>(db, "SELECT MAX(started_at) " + starts).value_or(*firstDay);
    auto last = db::fetchOne<std::string>(db, "SELECT date(?, 'unixepoch')",
                                          shortTotalsLastDay(*firstDay, beyond, latest));
    if (!last) return std::nullopt;
    return std::pair(**first, *last);
}

}  // namespace

bool raiseShortTotalsStep(db::Connection& db, const TimeSlice& slice, int segmentsPerUnit) {
    auto position = LocalSettings::value<std::vector<std::string>>(kShortTotalsKey, db);
    if (position && position->empty()) return true;
    const bool done = slice.run([&] {
        const auto days = nextShortTotalsDays(position, segmentsPerUnit, db);
        const auto next =
            days ? db::fetchOne<std::string>(db, "SELECT date(?, '+1 day')", days->second)
                 : std::nullopt;
        if (days) raiseShortTotals(days->first, days->second, db);
        position = next ? std::vector{*next} : std::vector<std::string>{};
        return !days;
    });
    // Every unit moves the position on, and a step takes one at least.
    LocalSettings::set(*position, kShortTotalsKey, db);
    return done;
}

void rebuildAll(db::Connection& db) {
    db.exec("DELETE FROM daily_rollup");
    const std::string day(dayExpression);
    // An offset or start beyond any calendar gives no day: such a segment has no row, and the
    // rest of the table is still built.
    auto unplaced = db::fetchAll<std::string>(
        db, "SELECT id FROM activity_segment WHERE deleted = 0 AND " + day + " IS NULL");
    if (!unplaced.empty()) {
        constexpr std::size_t kNamed = 10;
        std::vector<std::string> named(unplaced.begin(),
                                       unplaced.begin() + std::min(unplaced.size(), kNamed));
        log("database")
            ->warn("No day for {} segments, left out of the daily totals: {}{}", unplaced.size(),
                   fmt::join(named, ", "), unplaced.size() > kNamed ? ", …" : "");
    }
    db.exec(kInsertHead + day + kGroupedColumns + "\n  AND " + day + " IS NOT NULL" + kGroupBy);
}

}  // namespace kelto::Rollups
