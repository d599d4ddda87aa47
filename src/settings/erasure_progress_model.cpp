/*
 * Tracks how far a stored erasure job has come, checking every half second once start runs. Each
 * check runs on the background pool and loads the range job, falling back to the retention job. It
 * counts the live segments still left only when the job differs from the one counted last. The
 * removed count and that total form the progress; changed is emitted only when the progress
 * differs. A guard shared with the background reads stops them from using the database after the
 * model is destroyed.
 */
#include "settings/erasure_progress_model.h"


#include <algorithm>
#include <string>

#include "db/query.h"
#include "shell/kit/background_pool.h"
#include "shell/kit/localization.h"
#include "shell/kit/run_in_background.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

using kit::L;

constexpr int kIntervalMs = 500;

// Only the fields that identify a job are compared. The fields that advance as it runs are left
// out, so the remaining segments are counted once per job, not on every check.
bool sameErasure(const ErasureJob& a, const ErasureJob& b) {
    return a.kind == b.kind && a.from == b.from && a.to == b.to && a.lastRow == b.lastRow;
}

// The live segments the erasure has still to take, as its steps choose them: the rowids up to
// its last one where it erases everything by rowid, else the starts from its position on.
std::int64_t segmentsLeft(const ErasureJob& job, db::Connection& db) {
    // `IS NOT 1` counts rows whose deleted flag is 0 or NULL.
    const std::string live = " AND deleted IS NOT 1";
    if (job.kind == ErasureJob::Kind::all && job.lastRow) {
        return db::fetchOne<std::int64_t>(
                   db, "SELECT COUNT(*) FROM activity_segment WHERE rowid >= ? AND rowid <= ?" + live,
                   job.nextRow, *job.lastRow)
            .value_or(0);
    }
    std::string scope = "started_at >= ? AND started_at < ?";
    if (job.kind == ErasureJob::Kind::all) {
        // An erasure of everything also takes rows whose start is not a number, which the time
        // bounds alone would miss.
        scope += " OR typeof(started_at) NOT IN ('integer', 'real')";
    }
    // The scope is wrapped in parentheses so its OR cannot bypass the live filter.
    std::string sql = "SELECT COUNT(*) FROM activity_segment WHERE (" + scope + ")" + live;
    // Rows added after the job stored its last rowid are not counted.
    if (job.lastRow) sql += " AND rowid <= " + std::to_string(*job.lastRow);
    return db::fetchOne<std::int64_t>(db, sql, job.position, job.to).value_or(0);
}

}  // namespace

ErasureProgressModel::ErasureProgressModel(AppDatabase& database, QObject* parent)
    : QObject(parent), database_(database) {
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &ErasureProgressModel::readProgress);
}

QString ErasureProgressModel::text() const {
    if (!progress_) return {};
    return L("Deleted %lld of %lld segments…", progress_->removed, progress_->total);
}

// A read already running holds the mutex, so destruction waits for it to finish; any later read
// finds modelGone and returns an empty Reading.
ErasureProgressModel::~ErasureProgressModel() {
    std::lock_guard lock(guard_->mutex);
    guard_->modelGone = true;
}

void ErasureProgressModel::start() {
    timer_.start();
    // Reading right away means the first progress doesn't have to wait for the first timer tick.
    readProgress();
}

void ErasureProgressModel::readProgress() {
    // Skips a tick while the previous read is still running; reading_ is cleared both when a
    // result arrives and when the read fails.
    if (reading_) return;
    reading_ = true;
    kit::runInBackground(
        // The background pool, which the quit waits for before the database goes: the erasure
        // takes one of its threads, the read another.
        this, kit::backgroundPool(),
        [database = &database_, guard = guard_,
         counted = counted_ ? std::optional<ErasureJob>(counted_->job) : std::nullopt] {
            std::lock_guard lock(guard->mutex);
            if (guard->modelGone) return Reading{};
            return database->pool().read([&](db::Connection& db) {
                Reading reading;
                reading.job = ErasureJobs::load(ErasureJobs::keyOf(ErasureJob::Kind::range), db);
                if (!reading.job) {
                    reading.job =
                        ErasureJobs::load(ErasureJobs::keyOf(ErasureJob::Kind::retention), db);
                }
                // A job that matches the counted one isn't counted again; left stays empty and the
                // earlier total is kept.
                if (reading.job && !(counted && sameErasure(*counted, *reading.job))) {
                    reading.left = segmentsLeft(*reading.job, db);
                }
                return reading;
            });
        },
        [this](Reading reading) {
            reading_ = false;
            std::optional<Progress> next;
            if (reading.job) {
                if (reading.left) {
                    // For example, 200 removed with 300 left gives a total of 500. A later check
                    // with 350 removed then shows 350 of 500.
                    counted_ = Counted{*reading.job, reading.job->removed + *reading.left};
                }
                if (counted_ && sameErasure(counted_->job, *reading.job)) {
                    // A job stored without its last rowid also takes what was recorded in its
                    // days since.
                    next = Progress{.removed = reading.job->removed,
                                    .total = std::max(counted_->total, reading.job->removed)};
                }
            }
            // With no job, or a job not yet counted, next stays empty and the text clears.
            if (next == progress_) return;
            progress_ = next;
            emit changed();
        },
        {.message = "Could not read how far the erasure is",
         .category = "privacy",
         .handler = [this](const std::string&) { reading_ = false; }});
}

}  // namespace kelto
