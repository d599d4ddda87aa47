#include "storage/data_maintenance.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "db/row.h"
#include "storage/rollups.h"

namespace kelto {
namespace {

constexpr double kAllTimeStart = std::numeric_limits<double>::lowest();
constexpr double kAllTimeEnd = std::numeric_limits<double>::max();

// Without auto_vacuum there is no way to shrink the file in steps, and a full VACUUM holds the
// writer for seconds on a large file. Nothing deleted stays readable without one: secure_delete
// zeroes every freed cell and page, and the truncating checkpoint that follows a deletion
// empties the write-ahead log, the only other place old pages live. The free pages are reused.
bool hasIncrementalVacuum(db::Connection& db) {
    return db::fetchOne<std::int64_t>(db, "PRAGMA auto_vacuum").value_or(0) == 2;
}

}  // namespace

bool DataMaintenance::hasSyncServer() const {
    auto count = database_.pool().read([](db::Connection& db) {
        return db::fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM sync_state");
    });
    return count.value_or(0) > 0;
}

std::int64_t DataMaintenance::removeSegments(const std::string& condition, double from, double to,
                                             bool rebuild) const {
    struct Step {
        std::int64_t live = 0;
        // The start of the last row removed; none once nothing is left.
        std::optional<double> last;
        std::vector<DeletedSegments::Entry> recent;
    };
    const std::string select = "SELECT id, started_at, deleted, " +
                               std::string(Rollups::dayExpression) +
                               " FROM activity_segment\n"
                               "WHERE started_at >= ? AND started_at < ? AND (" +
                               condition + ")\nORDER BY started_at LIMIT ?";
    std::int64_t live = 0;
    // Every row before it is gone: each step looks only further on.
    double position = from;
    while (!stopped()) {
        const Date now = currentDate();
        const Date horizon = now - DeletedSegments::kLongestSegment;
        const Step step = database_.writer().write([&](db::Connection& db) {
            Step removed;
            auto rows = db::prepare(db, select, position, to, kRowsPerStep);
            db::Arguments ids;
            std::set<std::string> days;
            while (rows.executeStep()) {
                const db::Row row(rows);
                ids.push_back(row.text(0));
                removed.last = row.real(1);
                const Date startedAt = dateFromSecondsSince1970(*removed.last);
                // The recent ones may still be open in the tracking engine.
                if (startedAt > horizon) removed.recent.push_back({row.text(0), startedAt});
                if (row.integer(2) == 0) ++removed.live;
                if (auto day = row.optionalText(3)) days.insert(*day);
            }
            if (ids.empty()) return removed;
            const std::string list = db::placeholders(ids.size());
            db::execute(db,
                        "DELETE FROM change_log WHERE table_name = ? AND record_id IN (" + list +
                            ")",
                        ActivitySegment::syncTableName, ids);
            db::execute(db, "DELETE FROM activity_segment WHERE id IN (" + list + ")", ids);
            if (rebuild) Rollups::rebuild(days, db);
            if (static_cast<int>(ids.size()) < kRowsPerStep) removed.last.reset();
            return removed;
        });
        // Only once the rows are gone for good.
        database_.deletedSegments().add(step.recent, now);
        live += step.live;
        if (!step.last) break;
        position = *step.last;
    }
    return live;
}

std::int64_t DataMaintenance::tombstoneSegments(double from, double to) const {
    std::int64_t total = 0;
    while (!stopped()) {
        const Date now = currentDate();
        const auto deleted = database_.write([&](SyncWriter& w) {
            auto segments = db::fetchAll<ActivitySegment>(
                w.db,
                "SELECT * FROM activity_segment WHERE deleted = 0 AND started_at >= ? AND "
                "started_at < ? LIMIT ?",
                from, to, kTombstoneBatch);
            std::set<std::string> days;
            std::vector<DeletedSegments::Entry> deleted;
            for (const auto& segment : segments) {
                w.deleteRecord(segment);
                days.insert(segment.dayKey());
                deleted.push_back({segment.id, segment.startedAt});
            }
            Rollups::rebuild(days, w.db);
            return deleted;
        });
        if (deleted.empty()) break;
        database_.deletedSegments().add(deleted, now);
        total += static_cast<std::int64_t>(deleted.size());
    }
    return total;
}

bool DataMaintenance::removeUnbackedTotals(const std::optional<DayRange>& days) const {
    auto keys = database_.pool().read([&](db::Connection& db) {
        if (!days) {
            return db::fetchAll<std::string>(db, "SELECT DISTINCT day FROM daily_rollup ORDER BY day");
        }
        return db::fetchAll<std::string>(
            db, "SELECT DISTINCT day FROM daily_rollup WHERE day BETWEEN ? AND ? ORDER BY day",
            days->first, days->last);
    });
    // A rebuild leaves exactly what the live segments of a day make: nothing where none is
    // left.
    for (std::size_t done = 0; done < keys.size() && !stopped();) {
        const std::size_t size = std::min<std::size_t>(kDaysPerStep, keys.size() - done);
        const std::set<std::string> chunk(keys.begin() + done, keys.begin() + done + size);
        done += size;
        database_.writer().write([&](db::Connection& db) { Rollups::rebuild(chunk, db); });
    }
    return !keys.empty();
}

void DataMaintenance::releaseFreePages() const {
    const bool incremental =
        database_.pool().read([](db::Connection& db) { return hasIncrementalVacuum(db); });
    while (incremental && !stopped()) {
        // A failed step only leaves free pages behind; the deletion itself has committed.
        try {
            const std::int64_t free =
                database_.writer().writeWithoutTransaction([](db::Connection& db) {
                    db.exec("PRAGMA incremental_vacuum(" + std::to_string(kPagesPerStep) + ")");
                    return db::fetchOne<std::int64_t>(db, "PRAGMA freelist_count").value_or(0);
                });
            if (free == 0) break;
        } catch (const std::exception&) {
            break;
        }
    }
}

std::int64_t DataMaintenance::deleteActivity(const std::optional<DateInterval>& interval) const {
    return erase({.interval = interval, .days = std::nullopt, .before = std::nullopt});
}

std::int64_t DataMaintenance::erase(const Erasure& erasure) const {
    const auto& interval = erasure.interval;
    const double from = interval ? secondsSince1970(interval->start) : kAllTimeStart;
    double to = interval ? secondsSince1970(interval->end) : kAllTimeEnd;
    if (erasure.before) to = std::min(to, secondsSince1970(*erasure.before));
    std::int64_t count = 0;
    if (hasSyncServer()) {
        count = tombstoneSegments(from, to);
    } else {
        count = removeSegments("1", from, to, true);
    }
    bool totals = false;
    if (!interval) {
        totals = removeUnbackedTotals(std::nullopt);
    } else if (erasure.days) {
        totals = removeUnbackedTotals(erasure.days);
    }
    if (count > 0 || totals) {
        releaseFreePages();
        database_.truncateWAL();
    }
    return count;
}

std::optional<Date> DataMaintenance::retentionCutoff(std::int64_t days, Date now,
                                                     const Calendar& calendar) const {
    if (days < 1) return std::nullopt;
    if (hasSyncServer()) return std::nullopt;
    if (days > INT_MAX) return std::nullopt;
    const Date dayStart = calendar.startOfDay(now);
    const Date cutoff = calendar.adding(CalendarUnit::day, -static_cast<int>(days), dayStart);
    // A calendar that cannot step back that far hands the date back unchanged.
    if (!std::isfinite(secondsSince1970(cutoff)) || !(cutoff < dayStart)) return std::nullopt;
    return cutoff;
}

std::int64_t DataMaintenance::applyRetention(std::int64_t days, Date now,
                                             const Calendar& calendar) const {
    const auto cutoff = retentionCutoff(days, now, calendar);
    if (!cutoff) return 0;
    return removeSegments("1", kAllTimeStart, secondsSince1970(*cutoff), false);
}

std::int64_t DataMaintenance::countBeyondRetention(std::int64_t days, Date now,
                                                   const Calendar& calendar) const {
    const auto cutoff = retentionCutoff(days, now, calendar);
    if (!cutoff) return 0;
    return database_.pool()
        .read([&](db::Connection& db) {
            return db::fetchOne<std::int64_t>(
                db, "SELECT COUNT(*) FROM activity_segment WHERE deleted = 0 AND started_at < ?",
                secondsSince1970(*cutoff));
        })
        .value_or(0);
}

void DataMaintenance::purgeTombstones() const {
    if (hasSyncServer()) return;
    removeSegments("deleted = 1", kAllTimeStart, kAllTimeEnd, false);
}

}  // namespace kelto
