#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "core/device.h"
#include "core/hybrid_logical_clock.h"
#include "db/pool.h"
#include "platform/system_info.h"
#include "storage/activity_search_index.h"
#include "storage/deleted_segments.h"
#include "storage/kept_erasure_intake.h"
#include "storage/rule_cache.h"
#include "storage/sync_writer.h"
#include "storage/tracking_gates.h"

namespace kelto {

// The one open database of the application: migrated schema, the local device row, the clock
// that stamps every local write, and the rule and gate caches. Everything is set by the
// constructor and never replaced, so one instance is shared by every thread.
//
//     db.write([&](SyncWriter& w) { w.save(segment); });               // one transaction
//     db.pool().read([&](db::Connection& c) { return query(c); });     // plain reads
class AppDatabase {
public:
    // $XDG_DATA_HOME (or ~/.local/share) + "Kelto" + "kelto.sqlite".
    static std::filesystem::path defaultLocation();
    // Creates the folder and any missing parents, each readable by the owner only; a failure
    // is thrown.
    static void createPrivateFolders(const std::filesystem::path& folder);
    // Opens the file above, creating its folder (0700) and the file (0600) when missing; the
    // device is named after the computer. Errors are thrown as the file system or SQLite report
    // them.
    static std::unique_ptr<AppDatabase> openOnDisk(const platform::SystemInfo& system);
    // A fresh private in-memory database.
    static std::unique_ptr<AppDatabase> inMemory(const std::string& deviceName,
                                                 const platform::SystemInfo& system);

    // Migrates, registers the local device (once per database), seeds the clock from the
    // newest change-log stamp and loads both caches; any error is thrown.
    AppDatabase(std::unique_ptr<db::Pool> pool, std::optional<std::filesystem::path> location,
                const std::string& deviceName, const platform::SystemInfo& system);

    // Every connection: "PRAGMA secure_delete = ON", "PRAGMA synchronous = FULL".
    static db::Configuration configuration();
    // The computer's name, or "This Computer".
    static std::string computerName(const platform::SystemInfo& system);
    // The hardware model up to its first NUL byte; none when absent or not UTF-8.
    static std::optional<std::string> hardwareModel(const platform::SystemInfo& system);

    // The connections, for reads and observations: pool().read(...).
    db::Pool& pool() const { return *pool_; }
    // The same pool, named for the writes that need no sync bookkeeping (rollup rebuilds,
    // re-attribution, checkpoints): writer().write(...). Writes of records go through write().
    db::Pool& writer() const { return *pool_; }
    const Device& localDevice() const { return localDevice_; }
    HybridLogicalClock& clock() const { return *clock_; }
    const std::optional<std::filesystem::path>& location() const { return location_; }
    RuleCache& rules() const { return *rules_; }
    GateCache& gates() const { return *gates_; }
    // Segments removed during this run that the tracking engine may still save again.
    DeletedSegments& deletedSegments() const { return *deletedSegments_; }
    // Erasures confirmed that the database has not stored yet, kept beside it.
    KeptErasureIntake& keptErasures() const { return *keptErasures_; }
    // Held by every step that re-attributes activity with the compiled rules (a page of a rule
    // walk; a change of projects or rules from its write through its own re-attribution), so
    // that no step works with rules a committed change has just made stale.
    std::mutex& attributionMutex() const { return attributionMutex_; }
    // Long work on the database (rule walks, deletions, maintenance) commits in short steps and
    // ends at its next step once this is asked; the quit path asks once, before it waits for
    // the background threads. Cannot be taken back.
    void requestStop() { stop_.request_stop(); }
    // The default ignore rules that a start could not store (another program held the lock).
    // They are in force meanwhile, from the gates; the recorder's next save stores them.
    void deferDefaultIgnores() { defaultIgnoresDeferred_ = true; }
    bool defaultIgnoresDeferred() const { return defaultIgnoresDeferred_; }
    void defaultIgnoresStored() { defaultIgnoresDeferred_ = false; }
    std::stop_token stopToken() const { return stop_.get_token(); }

    // Runs `body(SyncWriter&)` in one write transaction and returns its result; an exception
    // rolls back everything the body wrote, change-log rows included, and is rethrown.
    template <class F>
    auto write(F&& body) -> std::invoke_result_t<F&, SyncWriter&> {
        return pool_->write([&](db::Connection& db) {
            SyncWriter syncWriter{db, localDevice_.id, *clock_, rules_->current()};
            return body(syncWriter);
        });
    }

    // Observes `fetch(db::Connection&)`; see db::Pool::observe.
    template <class Fetch, class OnValue>
    db::Observation observe(Fetch&& fetch, db::Executor executor, OnValue&& onValue,
                            std::function<void(const std::string&)> onError = {}) const {
        return pool_->observe(std::forward<Fetch>(fetch), std::move(executor),
                                std::forward<OnValue>(onValue), std::move(onError));
    }

    // Rebuild a cache from the database in one read; a failure keeps the previous value.
    void reloadRules();
    void reloadGates();

    // Fills the search's text index of a database recorded before it existed; none once the
    // index is complete at opening.
    ActivitySearchIndex::Filler* searchIndexFiller() const { return searchIndexFiller_.get(); }

    // Checkpoints the write-ahead log in truncate mode; a failure is only logged.
    void truncateWAL() noexcept;
    // Keeps only the newest change-log entry of each record, unless a sync server is set up; in
    // short writes, ended early by requestStop() or `stop`.
    void compactChangeLog(std::stop_token stop = {});

private:
    static Device registerLocalDevice(db::Connection& db, const std::string& name,
                                      const platform::SystemInfo& system);

    std::unique_ptr<db::Pool> pool_;
    Device localDevice_;
    std::unique_ptr<HybridLogicalClock> clock_;
    std::optional<std::filesystem::path> location_;
    std::unique_ptr<RuleCache> rules_;
    std::unique_ptr<GateCache> gates_;
    std::unique_ptr<DeletedSegments> deletedSegments_ = std::make_unique<DeletedSegments>();
    std::unique_ptr<KeptErasureIntake> keptErasures_;
    mutable std::mutex attributionMutex_;
    std::stop_source stop_;
    std::atomic<bool> defaultIgnoresDeferred_{false};
    // Last: stopped before anything it writes with goes.
    std::unique_ptr<ActivitySearchIndex::Filler> searchIndexFiller_;
};

}  // namespace kelto
