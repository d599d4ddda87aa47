#include "storage/data_maintenance.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

#include "core/log.h"
#include "db/lock_waits.h"
#include "db/row.h"
#include "storage/activity_search_index.h"
#include "storage/background_writes.h"
#include "storage/rollups.h"
#include "storage/undecidable_titles.h"

namespace kelto {
namespace {

constexpr double kAllTimeStart = std::numeric_limits<double>::lowest();
constexpr double kAllTimeEnd = std::numeric_limits<double>::max();
// How far from a day's UTC midnight the segments of that local day can start: the widest offset
// and the day itself.
constexpr double kDayReach = 86400 + 50400;

// Without auto_vacuum there is no way to shrink the file in steps, and a full VACUUM holds the
// writer for seconds on a large file. Nothing deleted stays readable without one: secure_delete
// zeroes every freed cell and page, and the truncating checkpoint that follows a deletion
// empties the write-ahead log, the only other place old pages live. The free pages are reused.
bool hasIncrementalVacuum(db::Connection& db) {
    return db::fetchOne<std::int64_t>(db, "PRAGMA auto_vacuum").value_or(0) == 2;
}

// Erasures and retention run one at a time: each keeps one record of where it stands.
std::mutex& erasures() {
    static std::mutex mutex;
    return mutex;
}

// From its first step, an erasure's days show no totals: nothing of what it erases is shown.
// Removes up to `limit` of them (-1: all) and returns how many.
int hideTotals(const ErasureJob& job, db::Connection& db, int limit = -1) {
    if (job.kind == ErasureJob::Kind::all) {
        return db::execute(
            db, "DELETE FROM daily_rollup WHERE rowid IN (SELECT rowid FROM daily_rollup LIMIT ?)",
            limit);
    }
    if (job.days) {
        return db::execute(db,
                           "DELETE FROM daily_rollup WHERE rowid IN (SELECT rowid FROM "
                           "daily_rollup WHERE day BETWEEN ? AND ? LIMIT ?)",
                           job.days->first, job.days->last, limit);
    }
    return 0;
}

// At its last step: the totals of the days it touched or hid, from what is left, each day once.
void rebuildTotals(const ErasureJob& job, db::Connection& db) {
    if (!job.rebuild) return;
    std::set<std::string> days = job.touched;
    if (job.kind == ErasureJob::Kind::all || job.days) {
        // Segments of these days that started outside the scope, or after the user asked.
        const double from = std::max(kAllTimeStart, job.from - kDayReach);
        const double to = job.kind == ErasureJob::Kind::all
                              ? kAllTimeEnd
                              : std::min(kAllTimeEnd, job.to + kDayReach);
        const std::string day(Rollups::dayExpression);
        std::string sql = "SELECT DISTINCT " + day +
                          " FROM activity_segment WHERE deleted = 0 AND started_at >= ? AND "
                          "started_at < ?";
        db::Arguments arguments{db::argument(from), db::argument(to)};
        if (job.days) {
            sql += " AND " + day + " BETWEEN ? AND ?";
            arguments.push_back(db::argument(job.days->first));
            arguments.push_back(db::argument(job.days->last));
        }
        for (auto& key : db::fetchAll<std::optional<std::string>>(db, sql, arguments)) {
            if (key) days.insert(std::move(*key));
        }
    }
    for (auto it = days.begin(); it != days.end();) {
        std::set<std::string> chunk;
        while (it != days.end() && chunk.size() < std::size_t{DataMaintenance::kDaysPerStep})
            chunk.insert(*it++);
        Rollups::rebuild(chunk, db);
    }
}

struct Step {
    ErasureJob job;
    bool last = false;
    // Removed segments that may still be open in the tracking engine.
    std::vector<DeletedSegments::Entry> recent{};
};

// The rows the next step takes, as an SQL condition over "activity_segment" and its arguments.
struct StepScope {
    std::string sql;
    db::Arguments arguments;
    bool last = false;
};

// Everything stored when the user asked, whatever its times (ahead of the clock, no number at
// all): the next `count` rowids up to the last one of the ask.
StepScope nextRows(ErasureJob& job, const std::string& condition, int count, db::Connection& db) {
    const std::int64_t lastRow = *job.lastRow;
    const auto bound = db::fetchOne<std::int64_t>(
        db,
        "SELECT rowid FROM activity_segment WHERE rowid >= ? AND rowid <= ? AND (" + condition +
            ")\nORDER BY rowid LIMIT 1 OFFSET ?",
        job.nextRow, lastRow, count - 1);
    const std::int64_t end = bound.value_or(lastRow);
    StepScope scope{.sql = "(rowid >= ? AND rowid <= ?) AND (" + condition + ")",
                    .arguments = {db::argument(job.nextRow), db::argument(end)},
                    .last = end >= lastRow};
    if (!scope.last) job.nextRow = end + 1;
    return scope;
}

// The segments of the next `count` starts of the job's time, up to the last rowid of the ask
// where the job has it.
StepScope nextStarts(ErasureJob& job, std::string condition, int count, db::Connection& db) {
    if (job.lastRow) condition = "(" + condition + ") AND rowid <= " + std::to_string(*job.lastRow);
    // A scope from the start of all time takes a start at minus infinity too.
    const double from =
        job.position <= kAllTimeStart ? -std::numeric_limits<double>::infinity() : job.position;
    // Whole starts per step, so the next one begins past this one's last row.
    const auto bound = db::fetchOne<double>(
        db,
        "SELECT started_at FROM activity_segment WHERE started_at >= ? AND started_at < ? AND (" +
            condition + ")\nORDER BY started_at LIMIT 1 OFFSET ?",
        from, job.to, count);
    double end = job.to;
    if (bound) end = *bound > job.position ? *bound : std::nextafter(job.position, kAllTimeEnd);
    StepScope scope{.sql = "started_at >= ? AND started_at < ?",
                    .arguments = {db::argument(from), db::argument(end)},
                    .last = !bound || end >= job.to};
    // A start that is no number has no place in time: only erasing everything takes it.
    if (scope.last && job.kind == ErasureJob::Kind::all) {
        scope.sql += " OR typeof(started_at) NOT IN ('integer', 'real')";
    }
    scope.sql = "(" + scope.sql + ") AND (" + condition + ")";
    job.position = end;
    return scope;
}

// In the caller's write: the keys of titles an unfinished walk over the rules could not decide
// are taken from the titles, which an erasure may take: they go with it (the walk only searches
// again what is left).
void forgetUndecidedTitles(db::Connection& db) { UndecidableTitles::clear(db); }

// The next step of the job, in the caller's write: the segments of its next `count` rows that
// match the SQL condition, with their change-log rows and search entries; at the last step, the
// totals of its days from what is left.
Step takeStep(const ErasureJob& job, const std::string& condition, int count, Date now,
              DeletedSegments& deleted, db::Connection& db) {
    Step taken{.job = job};
    ErasureJob& next = taken.job;
    // Also what a save since the last step totalled again.
    hideTotals(next, db);
    const StepScope step = next.kind == ErasureJob::Kind::all && next.lastRow
                               ? nextRows(next, condition, count, db)
                               : nextStarts(next, condition, count, db);
    taken.last = step.last;
    const std::string& scope = step.sql;
    const db::Arguments& arguments = step.arguments;
    const std::string rows = " FROM activity_segment WHERE (" + scope + ")";

    auto recent = db::prepare(db, "SELECT id, started_at" + rows + " AND started_at > ?", arguments,
                              secondsSince1970(now - DeletedSegments::kLongestSegment));
    while (recent.executeStep()) {
        taken.recent.push_back({recent.getColumn(0).getString(),
                                dateFromSecondsSince1970(recent.getColumn(1).getDouble())});
    }
    next.removed += db::fetchOne<std::int64_t>(
                        db, "SELECT COUNT(*)" + rows + " AND deleted IS NOT 1", arguments)
                        .value_or(0);
    // The totals of the job's own days go anyway: only a day beyond them is kept in mind.
    if (next.rebuild && next.kind != ErasureJob::Kind::all) {
        for (auto& day : db::fetchAll<std::optional<std::string>>(
                 db,
                 "SELECT DISTINCT " + std::string(Rollups::dayExpression) + rows +
                     " AND deleted = 0",
                 arguments)) {
            if (!day || (next.days && *day >= next.days->first && *day <= next.days->last)) {
                continue;
            }
            next.touched.insert(std::move(*day));
        }
    }
    db::execute(
        db, "DELETE FROM change_log WHERE table_name = ? AND record_id IN (SELECT id" + rows + ")",
        ActivitySegment::syncTableName, arguments);
    const auto highest = highestRow(db);
    ActivitySearchIndex::deleteSegments(db, scope, arguments);
    forgetUndecidedTitles(db);
    if (const auto left = highestRow(db); left != highest) {
        lowerLastRow(next, left);
        ErasureJobs::lowerLastRows(left, db);
        // Also those asked and not yet stored. Should this write roll back, the rows come back
        // above their bounds, but they are this job's, which takes them when it runs again.
        deleted.lowerLastRows(left);
    }
    if (taken.last) rebuildTotals(next, db);
    return taken;
}

// Whether the job empties the search index before its first step rather than taking out each
// row's entries, which FTS5 merges away in writes that read on until the entries that cancel out
// end: hundreds of milliseconds on a large index. Counts the rows of what is left of its scope
// (those recorded since it was asked aside) and the others.
bool clearsSearchIndex(const ErasureJob& job, db::Connection& db) {
    const auto count = [&](const std::string& sql, const db::Arguments& arguments = {}) {
        return db::fetchOne<std::int64_t>(db, sql, arguments).value_or(0);
    };
    const std::int64_t all = count("SELECT COUNT(*) FROM activity_segment");
    const std::int64_t since = job.lastRow
                                   ? count("SELECT COUNT(*) FROM activity_segment WHERE rowid > ?",
                                           {db::argument(*job.lastRow)})
                                   : 0;
    const std::int64_t taken =
        job.kind == ErasureJob::Kind::all
            ? all - since
            : count(
                  "SELECT COUNT(*) FROM activity_segment WHERE started_at >= ? AND started_at < ?",
                  {db::argument(job.position), db::argument(job.to)});
    return DataMaintenance::refillsSearchIndex(taken, all - taken);
}

// The job of an erasure the user asked for, of the rows up to `lastRow` (none: those stored
// when it is stored).
ErasureJob askedJob(const DataMaintenance::Erasure& erasure, std::optional<std::int64_t> lastRow) {
    const auto& interval = erasure.interval;
    const double from = interval ? secondsSince1970(interval->start) : kAllTimeStart;
    return {.kind = interval ? ErasureJob::Kind::range : ErasureJob::Kind::all,
            .from = from,
            .to = interval ? std::max(from, secondsSince1970(interval->end)) : kAllTimeEnd,
            .position = from,
            .lastRow = lastRow,
            .days = interval ? erasure.days : std::nullopt,
            .rebuild = true};
}

}  // namespace

bool DataMaintenance::hasSyncServer() const {
    auto count = database_.pool().read([](db::Connection& db) {
        return db::fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM sync_state");
    });
    return count.value_or(0) > 0;
}

DataMaintenance::Erased DataMaintenance::removeSegments(ErasureJob job,
                                                        const std::string& condition,
                                                        bool stored) const {
    // A step a crash undoes is taken again from the job stored before it.
    BackgroundWrites writes(database_.writer(), database_.stopToken(), kCheckpointPages);
    // What the steps take out of the search index is merged in bounded writes of their own:
    // merged at the steps' commits, a level that filled up held the writer for a few hundred
    // milliseconds.
    const ActivitySearchIndex::MergesOff mergesOff(database_.writer(), [&](int value) {
        writes.write([value](db::Connection& db) { ActivitySearchIndex::setAutomerge(db, value); });
    });
    bool finished = false;
    PacedWrites merges(kMergePace, kMergePages);
    const auto mergeAll = [&] {
        bool merging = true;
        while (merging && !stopped()) {
            merging = merges([&](const auto& started) {
                return writes.write([&](db::Connection& db) {
                    started();
                    return ActivitySearchIndex::merge(db, merges.amount());
                });
            });
            writes.checkpointWhenDue();
        }
    };
    // Years of totals took a few hundred milliseconds in one write.
    while (!stopped() && writes.write([&](db::Connection& db) {
        return hideTotals(job, db, kTotalsPerStep);
    }) > 0) {
        writes.checkpointWhenDue();
    }
    // Not for the purge, which takes tombstones only: they have no entries.
    const bool refill =
        condition == "1" && !stopped() &&
        database_.pool().read([&](db::Connection& db) { return clearsSearchIndex(job, db); }) &&
        writes.write([](db::Connection& db) { return ActivitySearchIndex::clear(db); });
    while (!finished && !stopped()) {
        const Date now = currentDate();
        const Step step = writes.write([&](db::Connection& db) {
            Step taken{.job = job};
            steps_.run([&] {
                Step unit = takeStep(taken.job, condition, kRowsPerUnit, now,
                                     database_.deletedSegments(), db);
                taken.job = std::move(unit.job);
                taken.last = unit.last;
                taken.recent.insert(taken.recent.end(), unit.recent.begin(), unit.recent.end());
                return taken.last;
            });
            // The last step clears the job: nothing is left to go on with.
            if (stored) {
                ErasureJobs::store(taken.last ? std::nullopt : std::optional(taken.job),
                                   ErasureJobs::keyOf(job.kind), db);
            }
            return taken;
        });
        // The job moves on only once its step has committed.
        database_.deletedSegments().add(step.recent, now);
        job = step.job;
        finished = step.last;
        writes.checkpointWhenDue();
        if (!refill) mergeAll();
    }
    // What is left, the segments recorded meanwhile included; a quit leaves it to the
    // filler at the next start.
    while (refill && !stopped() && !writes.write([](db::Connection& db) {
        return ActivitySearchIndex::fill(db, ActivitySearchIndex::kFillBudget);
    })) {
        writes.checkpointWhenDue();
        mergeAll();
    }
    if (refill) mergeAll();
    return {job.removed, finished};
}

std::int64_t DataMaintenance::tombstoneSegments(std::optional<std::pair<double, double>> interval,
                                                std::int64_t lastRow) const {
    // Without an interval, every time there is; a start that is no number cannot be read.
    const auto [from, to] = interval.value_or(std::pair(-INFINITY, INFINITY));
    std::int64_t total = 0;
    while (!stopped()) {
        const Date now = currentDate();
        const auto deleted = database_.write([&](SyncWriter& w) {
            auto segments = db::fetchAll<ActivitySegment>(
                w.db,
                "SELECT * FROM activity_segment WHERE deleted = 0 AND rowid <= ? AND "
                "started_at >= ? AND started_at " +
                    std::string(interval ? "<" : "<=") + " ? LIMIT ?",
                lastRow, from, to, kTombstoneBatch);
            std::set<std::string> days;
            std::vector<DeletedSegments::Entry> deleted;
            for (const auto& segment : segments) {
                w.deleteRecord(segment);
                days.insert(segment.dayKey());
                deleted.push_back({segment.id, segment.startedAt});
            }
            Rollups::rebuild(days, w.db);
            forgetUndecidedTitles(w.db);
            return deleted;
        });
        if (deleted.empty()) break;
        database_.deletedSegments().add(deleted, now);
        total += static_cast<std::int64_t>(deleted.size());
    }
    return total;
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
    return erase({.interval = interval, .days = std::nullopt, .before = std::nullopt}).count;
}

DataMaintenance::Erased DataMaintenance::erase(const Erasure& erasure) const {
    const auto& interval = erasure.interval;
    auto& deleted = database_.deletedSegments();
    // What the recorder still holds of the scope goes with it when the moment asked is known.
    // Not asked before: it is asked now, before anything is stored in its name.
    std::optional<std::size_t> asked = erasure.asked;
    if (!asked && (erasure.before || erasure.held)) {
        asked = deleted.erasing(interval, erasure.held.value_or(deleted.held(std::nullopt)));
    }
    // What was stored when the user asked is the scope: whatever is recorded from then on
    // stays, whatever the clock says.
    const auto lastRow = [&](db::Connection& db) {
        const auto highest = highestRow(db);
        return asked ? deleted.lastRow(*asked, highest)
                     : highest.value_or(std::numeric_limits<std::int64_t>::min());
    };
    // Kept at once, also while another erasure runs before it; once only, when it is tried
    // again after another program's lock, or was kept beside the database meanwhile.
    if (!asked || !deleted.isStored(*asked)) {
        auto& intake = database_.keptErasures();
        const std::optional<std::string> kept =
            asked ? deleted.erasures()[*asked].kept : std::nullopt;
        const auto stored = database_.writer().write([&](db::Connection& db) {
            auto intaken = intake.beforeSegmentsStored(db);
            if (!kept || !intake.isStored(*kept, db)) {
                ErasureJobs::enqueue(askedJob(erasure, lastRow(db)), db);
            }
            return intaken;
        });
        intake.withdraw(stored);
        if (asked) deleted.stored(*asked);
    }
    const std::lock_guard lock(erasures());
    // Those confirmed earlier go first, and count with this one.
    const Erased erased = runUserErasures(std::nullopt).value_or(Erased{0, !stopped()});
    if (erased.finished && asked) deleted.finished(*asked);
    return erased;
}

std::optional<DataMaintenance::Erased> DataMaintenance::runUserErasures(
    std::optional<std::size_t> most) const {
    std::optional<Erased> erased;
    for (std::size_t run = 0; !most || run < *most; ++run) {
        if (stopped()) return Erased{erased ? erased->count : 0, false};
        const auto job =
            database_.writer().write([](db::Connection& db) { return ErasureJobs::next(db); });
        if (!job) break;
        const Erased done = hasSyncServer() ? tombstoneJob(*job) : removeSegments(*job, "1", true);
        erased = Erased{(erased ? erased->count : 0) + done.count, done.finished};
        if (!done.finished) break;
        // Hidden totals change the file too.
        releaseSpace(done.count > 0 || job->kind == ErasureJob::Kind::all || job->days);
    }
    return erased;
}

void DataMaintenance::start(const ErasureJob& job) const {
    // Confirmed is confirmed: also when the program leaves before the first step.
    database_.writer().write(
        [&](db::Connection& db) { ErasureJobs::store(job, ErasureJobs::keyOf(job.kind), db); });
}

std::optional<DataMaintenance::Erased> DataMaintenance::resumeRetention() const {
    auto job = database_.writer().write([](db::Connection& db) {
        return ErasureJobs::load(ErasureJobs::keyOf(ErasureJob::Kind::retention), db);
    });
    if (!job) return std::nullopt;
    return removeSegments(*job, "1", true);
}

void DataMaintenance::keepForNextStart(const Erasure& erasure) const {
    if (!erasure.asked || database_.deletedSegments().isStored(*erasure.asked)) return;
    // Another program may hold the database even from readers: the bound is then the rows
    // stored when it is stored.
    std::optional<std::optional<std::int64_t>> highest;
    try {
        const db::NoLockWaitsOnThisThread withoutWaiting;
        highest = database_.pool().read([](db::Connection& db) { return highestRow(db); });
    } catch (const std::exception& e) {
        log("privacy")->warn(
            "The database cannot be read now; the erasure is kept without "
            "its last row: {}",
            e.what());
    }
    database_.keptErasures().keep(*erasure.asked, askedJob(erasure, std::nullopt), highest);
}

void DataMaintenance::storeKept() const {
    auto& intake = database_.keptErasures();
    intake.withdraw(database_.writer().write(
        [&](db::Connection& db) { return intake.beforeSegmentsStored(db); }));
}

DataMaintenance::Erased DataMaintenance::tombstoneJob(const ErasureJob& job) const {
    const std::int64_t count = tombstoneSegments(
        job.kind == ErasureJob::Kind::all ? std::nullopt
                                          : std::optional(std::pair(job.from, job.to)),
        job.lastRow.value_or(std::numeric_limits<std::int64_t>::max()));
    // Stopped, it stays stored: the next start tombstones what is left.
    if (stopped()) return {count, false};
    database_.writer().write([&](db::Connection& db) {
        ErasureJobs::store(std::nullopt, ErasureJobs::keyOf(job.kind), db);
    });
    return {count, true};
}

std::optional<DataMaintenance::Erased> DataMaintenance::resumeUnfinished() const {
    const std::lock_guard lock(erasures());
    // Those asked after the ones stored.
    storeKept();
    // Only those an earlier run left: one confirmed since runs with its own request.
    const std::size_t left =
        database_.pool().read([](db::Connection& db) { return ErasureJobs::stored(db); });
    const auto erased = left > 0 ? runUserErasures(left) : std::nullopt;
    resumeRetention();
    // An earlier run that ended in the middle of a job left the index's merges off.
    ActivitySearchIndex::restoreMerges(database_.writer());
    return erased;
}

void DataMaintenance::releaseSpace(bool changed) const {
    if (!changed || stopped()) return;
    releaseFreePages();
    database_.truncateWAL();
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
    const std::lock_guard lock(erasures());
    const ErasureJob job{.kind = ErasureJob::Kind::retention,
                         .from = kAllTimeStart,
                         .to = secondsSince1970(*cutoff),
                         .position = kAllTimeStart};
    start(job);
    return removeSegments(job, "1", true).count;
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
    // Not stored: the next pass purges what is left.
    removeSegments({.kind = ErasureJob::Kind::retention,
                    .from = kAllTimeStart,
                    .to = kAllTimeEnd,
                    .position = kAllTimeStart},
                   "deleted = 1", false);
}

}  // namespace kelto
