/*
 * Moves erasures kept in the file beside the database into the database's job queue, inside the
 * write that is about to store segments. keep() writes an erasure asked in this run into the file
 * with the best row bound known so far. beforeSegmentsStored() first lets DeletedSegments take its
 * bounds, then enqueues each file entry whose id the setting does not list yet and adds that id to
 * the setting. withdraw() runs after that write commits and takes the entries out of the file.
 * mutex_ orders keep() against the bound-taking in writes, and pending_ skips reading the file
 * once it held nothing.
 */
#include "storage/kept_erasure_intake.h"

#include <algorithm>
#include <limits>

#include "core/error_text.h"
#include "core/log.h"
#include "core/uuid_v7.h"
#include "storage/kept_erasures.h"
#include "storage/local_settings.h"

namespace kelto {
namespace {

// The setting that lists the ids of file entries already enqueued, so none is enqueued twice.
const std::string kStoredKey = "maintenance.erasure.kept";

}  // namespace

// pending_ starts true only with a file, and keep() returns early without one, so *file_ is
// dereferenced below only when a file exists.
KeptErasureIntake::KeptErasureIntake(std::optional<std::filesystem::path> file,
                                     std::string database, DeletedSegments& deleted)
    : file_(std::move(file)),
      database_(std::move(database)),
      deleted_(deleted),
      pending_(file_.has_value()) {}

bool KeptErasureIntake::Stored::contains(const std::string& id) const {
    return std::find(known.begin(), known.end(), id) != known.end();
}

bool KeptErasureIntake::isStored(const std::string& id, db::Connection& db) {
    const auto known = LocalSettings::value<std::vector<std::string>>(kStoredKey, db);
    return known && std::find(known->begin(), known->end(), id) != known->end();
}

void KeptErasureIntake::keep(std::size_t asked, ErasureJob job,
                             std::optional<std::optional<std::int64_t>> highest) {
    if (!file_) return;
    // keptAs returns the first id given for this erasure, so a repeated keep() replaces its file
    // entry; a fresh id made on a later call goes unused.
    const std::string id = deleted_.keptAs(asked, UUIDv7::text(UUIDv7::generate(currentDate())));
    const std::lock_guard lock(mutex_);
    // A write that stores segments takes the bound under the same lock: read before this one,
    // the highest row is still the bound.
    job.lastRow = deleted_.takenLastRow(asked);
    // An absent outer optional means the highest row could not be read, so the bound stays unset
    // and the store later applies the rows stored then.
    if (!job.lastRow && highest) job.lastRow = deleted_.lastRow(asked, *highest);
    KeptErasures::keep(*file_, database_, {.id = id, .job = job});
    pending_ = true;
}

KeptErasureIntake::Stored KeptErasureIntake::beforeSegmentsStored(db::Connection& db) {
    const std::lock_guard lock(mutex_);
    // This runs on every write, even with nothing pending, so erasures asked in this run get their
    // bound before these segments add rows.
    deleted_.takeLastRows([&] { return highestRow(db); });
    if (!pending_) return {};
    const auto kept = KeptErasures::load(*file_, database_);
    if (kept.empty()) {
        pending_ = false;
        return {};
    }
    Stored stored;
    stored.known = LocalSettings::value<std::vector<std::string>>(kStoredKey, db)
                       .value_or(std::vector<std::string>{});
    const auto highest = highestRow(db);
    std::vector<ErasureJob> jobs;
    for (const auto& erasure : kept) {
        stored.ids.push_back(erasure.id);
        // Already enqueued by an earlier write: its id still goes into ids so withdraw() clears
        // the file entry, but no second job is made.
        if (stored.contains(erasure.id)) continue;
        ErasureJob job = erasure.job;
        // No bound stands for every row stored now: the largest int64 is brought down by
        // lowerLastRow with the highest rowid read above.
        if (!job.lastRow) job.lastRow = std::numeric_limits<std::int64_t>::max();
        lowerLastRow(job, highest);
        jobs.push_back(std::move(job));
        stored.known.push_back(erasure.id);
    }
    if (jobs.empty()) {
        // Stored before; only a failed withdrawal left them.
        pending_ = false;
        return stored;
    }
    ErasureJobs::enqueue(jobs, db);
    // Keeps the newest ids at the end: with 1030 known, the first 6 go and 1024 remain.
    if (stored.known.size() > kRememberedIds) {
        stored.known.erase(stored.known.begin(),
                           stored.known.end() - static_cast<std::ptrdiff_t>(kRememberedIds));
    }
    LocalSettings::set(stored.known, kStoredKey, db);
    log("privacy")->info("Stored {} erasures kept beside the database", jobs.size());
    return stored;
}

void KeptErasureIntake::withdraw(const Stored& stored) {
    if (stored.ids.empty()) return;
    for (const auto& id : stored.ids) deleted_.storedKept(id);
    const std::lock_guard lock(mutex_);
    try {
        KeptErasures::withdraw(*file_, database_, stored.ids);
    } catch (...) {
        // Known as stored: a later read passes them over.
        log("privacy")->error("Could not take the stored erasures out of {}: {}", file_->string(),
                              currentErrorText());
    }
}

}  // namespace kelto
