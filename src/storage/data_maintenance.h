#pragma once

#include <chrono>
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
#include "storage/data_maintenance_job.h"
#include "storage/write_pace.h"

namespace kelto {

// The destructive operations on recorded activity. Without a sync server (no row in
// `sync_state`) segments are removed for good together with their change-log rows; with one,
// deletions at the user's request become tombstones and retention and purging do nothing.
// Every removed segment that may still be open is remembered in `deletedSegments()`, so the
// recorder never writes it again. Runs on the caller's thread; errors are thrown.
//
// Everything runs in short writes (steps of about kStepSlice's time), taking segments in order
// of their start (everything: of their rowid), so that the recorder's saves get in between.
// Deletions at the user's request take the rows stored when they were asked, whatever their
// times, and nothing stored since. They and retention store where they stand in every step's
// write: one cut short by quitting, a crash or a failure goes on with resumeUnfinished() at the
// next start, and those the user confirmed meanwhile follow it in order. Once the program leaves
// (AppDatabase::requestStop) an operation ends after its current step.
class DataMaintenance {
public:
    // A step removes segments in units of kRowsPerUnit until kStepSlice's time is spent: on a
    // quiet machine a write of more rows writes each page of the randomly keyed indexes (the
    // segment id, the change log's record) once for more of them, while on a busy one a step
    // ends after fewer. Sized by the time of the step before, a large step that lost its core
    // midway held the writer past 100 ms; smaller units cost more work in all.
    static constexpr int kRowsPerUnit = 500;
    static inline const TimeSlice kStepSlice{std::chrono::milliseconds(25)};
    // Segments tombstoned per write transaction.
    static constexpr int kTombstoneBatch = 500;
    // Daily totals hidden per write before an erasure's first step.
    static constexpr int kTotalsPerStep = 2000;
    // Days of daily totals rebuilt per statement.
    static constexpr int kDaysPerStep = 500;
    // Pages the steps write to the log before a checkpoint beside the writer copies it: as many
    // as make a commit copy it itself. Copied more often, the copies took longer than the steps.
    static constexpr int kCheckpointPages = 1000;
    // Pages of the search index merged per write between steps, at most: a merge reads far
    // more than it writes where most of what it reads was deleted, so one slow merge takes the
    // next down at once.
    static constexpr int kMergePages = 64;
    static constexpr WritePace kMergePace{
        .target = std::chrono::milliseconds(25), .fewest = 1, .most = kMergePages, .shrink = 0};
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
        // The moment the user asked. What is stored then is the scope; what the program still
        // holds unsaved goes too where it started in the interval.
        std::optional<Date> before;
        // What the program held unsaved at that moment; none: what it holds when the erasure
        // begins.
        std::optional<DeletedSegments::Held> held{};
        // Its number in deletedSegments(), where it was entered when the user asked (with what
        // the program held then); none: entered when it begins, if `before` or `held` is given.
        // The rows it takes are those stored before the first write after that.
        std::optional<std::size_t> asked{};
    };

    // What an erasure removed: the live segments, and whether it got to the end (else it was
    // stopped, and goes on at the next start).
    struct Erased {
        std::int64_t count = 0;
        bool finished = true;
        bool operator==(const Erased&) const = default;
    };

    // Whether an erasure that takes `taken` segments and leaves `left` empties the search index
    // first and fills it again with what is left once done: filling takes about as long per
    // segment as taking one out, and the search reads every segment until it is done.
    static constexpr std::int64_t kRefillShare = 4;
    static bool refillsSearchIndex(std::int64_t taken, std::int64_t left) {
        return taken > 0 && left <= taken / kRefillShare;
    }

    // `stop` ends operations early as the program's leaving does; `steps` sizes their steps.
    explicit DataMaintenance(AppDatabase& database, std::stop_token stop = {},
                             TimeSlice steps = kStepSlice)
        : database_(database), stop_(std::move(stop)), steps_(std::move(steps)) {}

    // Deletes the live segments that started in the interval (all time when absent), keeps the
    // rollups of their days equal to what is left, then gives back free pages and truncates the
    // write-ahead log when anything was deleted. Returns the number of live segments deleted.
    std::int64_t deleteActivity(const std::optional<DateInterval>& interval) const;
    // The same for an erasure: also the totals of its days, and never what was stored after
    // it was asked for. Stored before anything else; those confirmed earlier and not finished
    // go first. The totals of its days are hidden from its first step and rebuilt at its last,
    // each day once. Tried again with the same `asked` (after another program's lock), it goes
    // on with what was stored for it.
    Erased erase(const Erasure& erasure) const;
    // Goes on with the erasures and the retention that an earlier run left unfinished, if any
    // (those kept beside the database first stored after the others), and turns the search
    // index's merges back on where it left them off; returns what the erasures removed in all.
    // Run at the start, before the screens read.
    std::optional<Erased> resumeUnfinished() const;
    // An erasure asked in this run (`asked`) that the database refused to store (another
    // program holds it): kept in a file beside it until a write stores it, at the latest
    // resumeUnfinished() at the next start. Again for the same erasure, replaces what was kept.
    // Nothing for a database in memory. Throws what the file system reports.
    void keepForNextStart(const Erasure& erasure) const;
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
    // Removes, step by step from the job's position, the segments of its scope that match the
    // SQL condition, tombstones included, with all their change-log rows and search entries.
    // `stored` keeps the job in the database with every step. Returns how many were live.
    Erased removeSegments(ErasureJob job, const std::string& condition, bool stored) const;
    // Stores the job before its first step.
    void start(const ErasureJob& job) const;
    // The stored erasures of the user in order, at most `most` of them; not finished when one
    // was stopped, none when there was none.
    std::optional<Erased> runUserErasures(std::optional<std::size_t> most) const;
    std::optional<Erased> resumeRetention() const;
    // Stores the erasures kept beside the database, behind those stored, and withdraws them
    // from the file.
    void storeKept() const;
    // With a sync server: the job's segments become tombstones; stored until all have.
    Erased tombstoneJob(const ErasureJob& job) const;
    // Tombstones the live segments up to the rowid `lastRow` that started in [from, to) (any
    // time when absent).
    std::int64_t tombstoneSegments(std::optional<std::pair<double, double>> interval,
                                   std::int64_t lastRow) const;
    // Gives free pages back to the file system in steps where the file allows it.
    void releaseFreePages() const;
    // After a finished erasure that changed anything: free pages and the write-ahead log.
    void releaseSpace(bool changed) const;

    AppDatabase& database_;
    std::stop_token stop_;
    TimeSlice steps_;
};

}  // namespace kelto
