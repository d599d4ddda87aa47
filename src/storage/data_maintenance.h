#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

#include "core/calendar.h"
#include "core/date.h"
#include "core/day_key.h"
#include "db/query.h"
#include "storage/app_database.h"

namespace kelto {

// The destructive operations on recorded activity. Without a sync server (no row in
// `sync_state`) segments are removed for good together with their change-log rows; with one,
// deletions at the user's request become tombstones and retention and purging do nothing.
// Every removed segment that may still be open is remembered in `deletedSegments()`, so the
// recorder never writes it again. Runs on the caller's thread; errors are thrown.
//
// Everything runs in short writes of at most kRowsPerStep segments (or kDaysPerStep days of
// totals), so that the recorder's saves get in between; a failure leaves the steps before it
// committed, each consistent. Once the program leaves (AppDatabase::requestStop) an operation
// ends after its current step.
class DataMaintenance {
public:
    // Segments removed or tombstoned per write transaction.
    static constexpr int kRowsPerStep = 500;
    static constexpr int kTombstoneBatch = kRowsPerStep;
    // Days of daily totals rebuilt per write transaction.
    static constexpr int kDaysPerStep = 31;
    // Free pages given back per step of an incremental vacuum.
    static constexpr int kPagesPerStep = 256;

    // What a deletion at the user's request removes.
    struct Erasure {
        // The segments that started in it; none: all time.
        std::optional<DateInterval> interval;
        // Whose daily totals go too, also where no segment of theirs is left (retention keeps
        // totals without segments); none: only the totals the deleted segments made, or every
        // day for all time.
        std::optional<DayRange> days;
        // Segments that start at or after it stay: the moment the user asked, after which
        // whatever is recorded is new.
        std::optional<Date> before;
    };

    // `stop` ends operations early as the program's leaving does.
    explicit DataMaintenance(AppDatabase& database, std::stop_token stop = {})
        : database_(database), stop_(std::move(stop)) {}

    // Deletes the live segments that started in the interval (all time when absent), keeps the
    // rollups of their days equal to what is left, then gives back free pages and truncates the
    // write-ahead log when anything was deleted. Returns the number of live segments deleted.
    std::int64_t deleteActivity(const std::optional<DateInterval>& interval) const;
    // The same for an erasure: also the totals of its days, and never what started after it
    // was asked for.
    std::int64_t erase(const Erasure& erasure) const;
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
    bool stopped() const {
        return stop_.stop_requested() || database_.stopToken().stop_requested();
    }
    // The start of the day `days` calendar days before `now`'s day; none when retention keeps
    // everything.
    std::optional<Date> retentionCutoff(std::int64_t days, Date now,
                                        const Calendar& calendar) const;
    // Removes, step by step, the segments whose start lies in [from, to) and that match the SQL
    // condition, tombstones included, with all their change-log rows; `rebuild` keeps the totals
    // of their days equal to what is left. Returns how many were live.
    std::int64_t removeSegments(const std::string& condition, double from, double to,
                                bool rebuild) const;
    std::int64_t tombstoneSegments(double from, double to) const;
    // Rebuilds, step by step, the days of `days` (all when absent) whose totals no live segment
    // backs any more. Returns whether any were.
    bool removeUnbackedTotals(const std::optional<DayRange>& days) const;
    // Gives free pages back to the file system in steps where the file allows it.
    void releaseFreePages() const;

    AppDatabase& database_;
    std::stop_token stop_;
};

}  // namespace kelto
