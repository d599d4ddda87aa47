#include "storage/data_maintenance.h"

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "db/row.h"
#include "storage/rollups.h"

namespace kelto {

bool DataMaintenance::hasSyncServer() const {
    auto count = database_.pool().read([](db::Connection& db) {
        return db::fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM sync_state");
    });
    return count.value_or(0) > 0;
}

std::int64_t DataMaintenance::removeSegments(const std::string& condition,
                                             const db::Arguments& arguments, db::Connection& db,
                                             Date now) const {
    const auto count = db::fetchOne<std::int64_t>(
        db, "SELECT COUNT(*) FROM activity_segment WHERE deleted = 0 AND " + condition, arguments);

    // Before the rows go: the recent ones may still be open in the tracking engine.
    auto recent = db::prepare(db,
                              "SELECT id, started_at FROM activity_segment WHERE started_at > ? "
                              "AND (" +
                                  condition + ")",
                              secondsSince1970(now) - DeletedSegments::kLongestSegment, arguments);
    std::vector<DeletedSegments::Entry> removed;
    while (recent.executeStep()) {
        const db::Row row(recent);
        removed.push_back({row.text(0), dateFromSecondsSince1970(row.real(1))});
    }
    database_.deletedSegments().add(removed, now);

    db::execute(db,
                "DELETE FROM change_log WHERE table_name = ?\n"
                "AND record_id IN (SELECT id FROM activity_segment WHERE " +
                    condition + ")",
                ActivitySegment::syncTableName, arguments);
    db::execute(db, "DELETE FROM activity_segment WHERE " + condition, arguments);
    return count.value_or(0);
}

std::int64_t DataMaintenance::tombstoneSegments(double from, double to) const {
    std::int64_t total = 0;
    for (;;) {
        const Date now = currentDate();
        const std::int64_t batch = database_.write([&](SyncWriter& w) {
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
            database_.deletedSegments().add(deleted, now);
            return static_cast<std::int64_t>(segments.size());
        });
        if (batch == 0) return total;
        total += batch;
    }
}

std::int64_t DataMaintenance::deleteActivity(const std::optional<DateInterval>& interval) const {
    const double from =
        interval ? secondsSince1970(interval->start) : std::numeric_limits<double>::lowest();
    const double to =
        interval ? secondsSince1970(interval->end) : std::numeric_limits<double>::max();
    std::int64_t count = 0;
    if (hasSyncServer()) {
        count = tombstoneSegments(from, to);
    } else {
        const Date now = currentDate();
        count = database_.writer().write([&](db::Connection& db) {
            auto days =
                db::fetchAll<std::string>(db,
                                          "SELECT DISTINCT " + std::string(Rollups::dayExpression) +
                                              " FROM activity_segment\n"
                                              "WHERE deleted = 0 AND started_at >= ? AND "
                                              "started_at < ?",
                                          from, to);
            auto removed =
                removeSegments("started_at >= ? AND started_at < ?", {from, to}, db, now);
            if (interval) {
                Rollups::rebuild(std::set<std::string>(days.begin(), days.end()), db);
            } else {
                db.exec("DELETE FROM daily_rollup");
            }
            return removed;
        });
    }
    if (count > 0) {
        // A failed vacuum only leaves free pages behind; the deletion itself has committed.
        try {
            database_.writer().writeWithoutTransaction(
                [](db::Connection& db) { db.exec("VACUUM"); });
        } catch (const std::exception&) {
        }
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
    return database_.writer().write([&](db::Connection& db) {
        return removeSegments("started_at < ?", {secondsSince1970(*cutoff)}, db, now);
    });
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
    database_.writer().write(
        [&](db::Connection& db) { removeSegments("deleted = 1", {}, db, currentDate()); });
}

}  // namespace kelto
