/*
 * Implements Pool around Access, which takes a connection slot for one read or write, refuses
 * nesting through a per-thread list, and begins the transaction its kind needs. On release, Access
 * rolls back what is unfinished, restores the settings it changed, gives the slot back and reports
 * the committed tables to the observation center. On disk, writes share the writer slot behind
 * writerMutex_ and reads use reader slots opened on demand; in memory the writer slot serves both.
 * Observation fetches come back through trackedRead.
 */
#include "db/pool.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "db/connection_hooks.h"
#include "db/lock_waits.h"
#include "db/observation_center.h"

namespace kelto::db {

// `busy` marks a reader slot that is handed out; it is read and written only under readersMutex_.
struct Pool::Slot {
    std::unique_ptr<Connection> db;
    std::unique_ptr<detail::ConnectionHooks> hooks;
    bool busy = false;
};

namespace {

// The pools this thread is inside of; an access to one of them again would deadlock.
thread_local std::vector<const Pool*> activePools;

// Throws before pushing, so a refused access leaves the list unchanged.
void enter(const Pool* pool) {
    if (std::find(activePools.begin(), activePools.end(), pool) != activePools.end()) {
        throw Error(
            "Nested database access: this thread is already inside a read or write of this "
            "database; use the connection passed to that body");
    }
    activePools.push_back(pool);
}

void leave(const Pool* pool) {
    auto it = std::find(activePools.begin(), activePools.end(), pool);
    if (it != activePools.end()) activePools.erase(it);
}

bool inTransaction(Connection& db) {
    // Zero means a transaction is still open, for example when a failed COMMIT left it so.
    return sqlite3_get_autocommit(db.getHandle()) == 0;
}

}  // namespace

// On disk there is at least one reader; in memory there are none. Observation workers number one
// fewer than the readers, with at least one: 5 readers give 4 workers, and in memory max(1, -1)
// gives 1.
Pool::Pool(std::optional<std::filesystem::path> file, Configuration config)
    : file_(std::move(file)),
      config_(std::move(config)),
      maximumReaders_(file_ ? std::max(1, config_.maximumReaderCount) : 0),
      observations_(std::make_unique<detail::ObservationCenter>(
          std::max(1, maximumReaders_ - 1),
          [this](const std::function<void(Connection&)>& body, std::set<std::string>& tables) {
              trackedRead(body, tables);
          })) {}

Pool::~Pool() {
    // Workers may be running fetches on the connections: stop them first.
    observations_.reset();
}

// The writer opens at once, so a bad file or an unset journal mode throws here; readers open when
// first needed.
std::unique_ptr<Pool> Pool::open(const std::filesystem::path& file, Configuration config) {
    std::unique_ptr<Pool> pool(new Pool(file, std::move(config)));
    pool->writer_ = pool->openSlot(true);
    return pool;
}

std::unique_ptr<Pool> Pool::inMemory(Configuration config) {
    std::unique_ptr<Pool> pool(new Pool(std::nullopt, std::move(config)));
    pool->writer_ = pool->openSlot(true);
    return pool;
}

std::unique_ptr<Pool::Slot> Pool::openSlot(bool writer) {
    auto slot = std::make_unique<Slot>();
    // Each ":memory:" connection is a database of its own, so in memory only the writer slot
    // serves accesses.
    if (!file_) {
        slot->db =
            std::make_unique<Connection>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    } else if (writer) {
        slot->db = std::make_unique<Connection>(
            *file_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
    } else {
        slot->db =
            std::make_unique<Connection>(*file_, SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
    }
    if (config_.busyTimeoutMs > 0) waitForLocks(slot->db->getHandle(), config_.busyTimeoutMs);
    if (file_ && writer) {
        // Write-ahead logging persists in the file, so the read-only readers need not set it; any
        // answer but "wal", or no answer, throws.
        auto mode = fetchOne<std::string>(*slot->db, "PRAGMA journal_mode = WAL");
        if (!mode || *mode != "wal") {
            throw Error("Could not switch the database to write-ahead logging (journal mode: " +
                        mode.value_or("none") + ")");
        }
    }
    if (config_.prepare) config_.prepare(*slot->db);
    slot->hooks = std::make_unique<detail::ConnectionHooks>(slot->db->getHandle());
    return slot;
}

// Takes a free reader first, else opens a new one while below the maximum (under the lock), else
// waits or returns null; the loop checks again after every wake-up.
Pool::Slot* Pool::acquireReader(Access::Wait wait) {
    std::unique_lock lock(readersMutex_);
    for (;;) {
        for (auto& slot : readerSlots_) {
            if (!slot->busy) {
                slot->busy = true;
                return slot.get();
            }
        }
        if (static_cast<int>(readerSlots_.size()) < maximumReaders_) {
            readerSlots_.push_back(openSlot(false));
            readerSlots_.back()->busy = true;
            return readerSlots_.back().get();
        }
        if (wait == Access::Wait::no) return nullptr;
        readerFreed_.wait(lock);
    }
}

void Pool::releaseReader(Slot& slot) {
    {
        std::lock_guard lock(readersMutex_);
        slot.busy = false;
    }
    readerFreed_.notify_one();
}

// enter runs before any lock is taken, so a nested access throws instead of waiting on a slot it
// already holds. In memory every access takes the writer, and Wait::no returns unacquired there.
Pool::Access::Access(Pool& pool, Kind kind, std::set<std::string>* readTables, Wait wait)
    : pool_(pool), kind_(kind) {
    enter(&pool_);
    entered_ = true;
    try {
        if (kind_ == Kind::read && !pool_.isInMemory()) {
            slot_ = pool_.acquireReader(wait);
            if (!slot_) {
                release();
                return;
            }
        } else if (wait == Wait::no) {
            // The in-memory connection serves one access at a time.
            release();
            return;
        } else {
            writerLock_ = pool_.takeWriter();
            slot_ = pool_.writer_.get();
        }
        slot_->hooks->trackReads(readTables);
        auto& db = *slot_->db;
        if (kind_ == Kind::read) {
            // The in-memory connection also writes: make this access read-only like a reader.
            if (pool_.isInMemory()) db.exec("PRAGMA query_only = 1");
            db.exec("BEGIN DEFERRED");
        } else if (kind_ == Kind::write || kind_ == Kind::writeUnflushed) {
            if (kind_ == Kind::writeUnflushed) {
                // Only FULL (2) or EXTRA (3) is saved and lowered to NORMAL; release restores it.
                auto current = fetchOne<std::int64_t>(db, "PRAGMA synchronous");
                if (current && *current > 1) {
                    synchronous_ = current;
                    db.exec("PRAGMA synchronous = NORMAL");
                }
            }
            // IMMEDIATE takes the write lock now, so a busy database fails here rather than in the
            // middle of the body.
            db.exec("BEGIN IMMEDIATE");
        }
    } catch (...) {
        release();
        throw;
    }
}

Pool::Access::~Access() {
    release();
}

// slot_ and entered_ are cleared, so a second call, such as the destructor after an unacquired
// access, does nothing.
void Pool::Access::release() noexcept {
    std::set<std::string> committed;
    if (slot_) {
        auto& db = *slot_->db;
        // Without finish(), or after a failing COMMIT, the transaction is still open.
        if (inTransaction(db)) db.tryExec("ROLLBACK");
        if (synchronous_) db.tryExec("PRAGMA synchronous = " + std::to_string(*synchronous_));
        synchronous_.reset();
        if (kind_ == Kind::read && pool_.isInMemory()) db.tryExec("PRAGMA query_only = 0");
        slot_->hooks->trackReads(nullptr);
        committed = slot_->hooks->takeCommittedChanges();
        if (writerLock_.owns_lock()) {
            writerLock_.unlock();
        } else {
            pool_.releaseReader(*slot_);
        }
        slot_ = nullptr;
    }
    if (entered_) leave(&pool_);
    entered_ = false;
    // Reported only after the slot is returned and the nesting entry is left.
    if (!committed.empty()) pool_.observations_->changed(committed);
}

Connection& Pool::Access::connection() {
    return *slot_->db;
}

void Pool::Access::finish() {
    auto& db = *slot_->db;
    if (kind_ != Kind::writeWithoutTransaction) db.exec("COMMIT");
}

// writerAsked_ grows before blocking, and writerGiven_ grows as the function exits, by return or
// by throw: asked 5 and given 3 means two accesses still wait.
std::unique_lock<std::mutex> Pool::takeWriter() {
    {
        std::lock_guard lock(writerQueueMutex_);
        ++writerAsked_;
    }
    // Counted however the wait ends, so that no one waits for this access in vain.
    struct Given {
        Pool& pool;
        ~Given() {
            {
                std::lock_guard lock(pool.writerQueueMutex_);
                ++pool.writerGiven_;
            }
            pool.writerHad_.notify_all();
        }
    } given{*this};
    return std::unique_lock(writerMutex_);
}

// Waits until writerGiven_ reaches writerAsked_ as it stands now: from asked 5 and given 3, that
// is two handovers, and later arrivals are not waited for.
void Pool::letWaitingWritesIn() {
    // Holding the writer here would wait for ever.
    enter(this);
    {
        std::unique_lock lock(writerQueueMutex_);
        const auto asked = writerAsked_;
        writerHad_.wait(lock, [&] { return writerGiven_ >= asked; });
    }
    leave(this);
}

std::uint64_t Pool::waitingForWriter() {
    std::lock_guard lock(writerQueueMutex_);
    return writerAsked_ - writerGiven_;
}

// A passive checkpoint copies what it can without waiting for readers or writers; busy and
// interrupt end it without an error.
void Pool::checkpointBesideWriter(std::stop_token stop) {
    if (!file_ || stop.stop_requested()) return;
    std::lock_guard lock(checkpointerMutex_);
    if (!checkpointer_) checkpointer_ = openSlot(true);
    sqlite3* handle = checkpointer_->db->getHandle();
    // The copy looks for an interrupt between pages.
    std::stop_callback interrupt(stop, [handle] { sqlite3_interrupt(handle); });
    // The stop_callback runs at once if the stop came after the check above.
    const int rc = sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                             nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_INTERRUPT) {
        throw SQLite::Exception(checkpointer_->db->getHandle(), rc);
    }
}

// The observation center's runner; an exception from the body skips finish, so the read is rolled
// back.
void Pool::trackedRead(const std::function<void(Connection&)>& body,
                       std::set<std::string>& tables) {
    Access access(*this, Kind::read, &tables);
    body(access.connection());
    access.finish();
}

void Pool::startObservation(const std::shared_ptr<detail::ObservationCore>& core) {
    observations_->start(core);
}

}  // namespace kelto::db
