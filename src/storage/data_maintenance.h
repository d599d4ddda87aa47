#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/calendar.h"
#include "core/date.h"
#include "db/query.h"
#include "storage/app_database.h"

namespace kelto {

// The destructive operations on recorded activity. Without a sync server (no row in
// `sync_state`) segments are removed for good together with their change-log rows; with one,
// deletions at the user's request become tombstones and retention and purging do nothing.
// Every removed segment that may still be open is remembered in `deletedSegments()`, so the
// recorder never writes it again. Runs on the caller's thread; errors are thrown.
class DataMaintenance {
public:
    // Segments tombstoned per write transaction.
    static constexpr int kTombstoneBatch = 500;

    explicit DataMaintenance(AppDatabase& database) : database_(database) {}

    // Deletes the live segments that started in the interval (all time when absent), keeps the
    // rollups of their days equal to what is left, then vacuums the file and truncates the
    // write-ahead log when anything was deleted. Returns the number of live segments deleted.
    std::int64_t deleteActivity(const std::optional<DateInterval>& interval) const;
    // Removes the segments that started before the start of the day `days` calendar days before
    // `now`'s day; the rollups keep their totals. Fewer than 1 day keeps everything. Returns the
    // number of live segments removed.
    std::int64_t applyRetention(std::int64_t days, Date now, const Calendar& calendar) const;
    // How many live segments applyRetention(days, now, calendar) would remove now.
    std::int64_t countBeyondRetention(std::int64_t days, Date now, const Calendar& calendar) const;
    // Removes tombstoned segments and their change-log rows.
    void purgeTombstones() const;

private:
    bool hasSyncServer() const;
    // The start of the day `days` calendar days before `now`'s day; none when retention keeps
    // everything.
    std::optional<Date> retentionCutoff(std::int64_t days, Date now,
                                        const Calendar& calendar) const;
    // Removes the segments matching the SQL condition (its "?" bound to `arguments` in order),
    // tombstones included, with all their change-log rows; returns how many were live.
    std::int64_t removeSegments(const std::string& condition, const db::Arguments& arguments,
                                db::Connection& db, Date now) const;
    std::int64_t tombstoneSegments(double from, double to) const;

    AppDatabase& database_;
};

}  // namespace kelto
