#pragma once

// Access to one SQLite database. On disk: one writer connection whose write transactions run
// one at a time, and reader connections (write-ahead log) that see the last commit while a write
// runs. In memory: one connection that serves reads and writes in turn.
//
// Accesses do not nest: a read or write started from inside a read or write body of the same
// pool on the same thread throws db::Error; the body uses the connection it was given.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <type_traits>
#include <vector>

#include "db/observation.h"
#include "db/query.h"

namespace kelto::db {

struct Configuration {
    // Runs on every connection right after it opens, the writer and each reader alike.
    std::function<void(Connection&)> prepare;
    int maximumReaderCount = 5;
    int busyTimeoutMs = 5000;
};

namespace detail {
class ConnectionHooks;
class ObservationCenter;
}  // namespace detail

class Pool {
public:
    // Opens the database file (created when missing) in write-ahead-log mode; throws when the
    // file is no database or the mode cannot be set.
    static std::unique_ptr<Pool> open(const std::filesystem::path& file, Configuration config = {});
    // A fresh private in-memory database.
    static std::unique_ptr<Pool> inMemory(Configuration config = {});

    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    bool isInMemory() const { return !file_; }

    // Runs `body(Connection&)` in one BEGIN IMMEDIATE transaction and returns its result; an
    // exception from the body or the commit rolls everything back and is rethrown unchanged.
    template <class F>
    auto write(F&& body) -> std::invoke_result_t<F&, Connection&> {
        return run(Kind::write, body);
    }
    // The same for data that can be made again: the commit does not wait for the disk to hold
    // the log ("synchronous = NORMAL" for this transaction alone). A crash may lose this write,
    // never one committed before it; the next flushed commit or checkpoint flushes it too.
    template <class F>
    auto writeUnflushed(F&& body) -> std::invoke_result_t<F&, Connection&> {
        return run(Kind::writeUnflushed, body);
    }
    // A passive checkpoint on a connection of its own: copies what the write-ahead log holds
    // into the database without holding the writer, so writes go on meanwhile (and the
    // writer's own checkpoints, run at the commit that fills the log, find less to copy). Does
    // nothing in memory or while another checkpoint runs. A stop ends it at once, so quitting
    // never waits for a long copy (what was copied stays).
    void checkpointBesideWriter(std::stop_token stop = {});
    // Returns once every access that waited for the writer when it was called has had it. A long
    // job calls it between its writes: the writer's mutex is not handed on in turn, so the job
    // would mostly take it straight back from the program's own saves. Not from inside an access.
    void letWaitingWritesIn();
    // How many accesses wait for the writer now.
    std::uint64_t waitingForWriter();
    // Runs `body` on the writer outside any transaction (checkpoints, VACUUM).
    template <class F>
    auto writeWithoutTransaction(F&& body) -> std::invoke_result_t<F&, Connection&> {
        return run(Kind::writeWithoutTransaction, body);
    }
    // Runs `body` in one read transaction: a consistent view of the last commit.
    template <class F>
    auto read(F&& body) -> std::invoke_result_t<F&, Connection&> {
        return run(Kind::read, body);
    }
    // The same on a reader that is free now; none, and `body` not run, when every reader is
    // busy or the database is in memory. Never waits for a reader, so reads that run beside a
    // read in progress (parts of one large read) cannot wait for each other's connections.
    template <class F>
    auto tryRead(F&& body) -> std::optional<std::invoke_result_t<F&, Connection&>> {
        Access access(*this, Kind::read, nullptr, Access::Wait::no);
        if (!access.acquired()) return std::nullopt;
        auto result = body(access.connection());
        access.finish();
        return result;
    }

    // Observes `fetch(Connection&) -> T` (T copyable and equality-comparable): values go to
    // `onValue(const T&)` through `executor`, a fetch error to `onError(message)`.
    template <class Fetch, class OnValue>
    Observation observe(Fetch&& fetch, Executor executor, OnValue&& onValue,
                        std::function<void(const std::string&)> onError = {}) {
        using T = std::decay_t<std::invoke_result_t<Fetch&, Connection&>>;
        auto core = std::make_shared<detail::TypedObservation<T>>(
            std::function<T(Connection&)>(std::forward<Fetch>(fetch)),
            std::function<void(const T&)>(std::forward<OnValue>(onValue)));
        core->executor = std::move(executor);
        core->onError = std::move(onError);
        startObservation(core);
        return Observation(core);
    }

private:
    enum class Kind { write, writeUnflushed, writeWithoutTransaction, read };
    struct Slot;
    class Access;

    Pool(std::optional<std::filesystem::path> file, Configuration config);

    template <class F>
    auto run(Kind kind, F& body) -> std::invoke_result_t<F&, Connection&> {
        Access access(*this, kind, nullptr);
        if constexpr (std::is_void_v<std::invoke_result_t<F&, Connection&>>) {
            body(access.connection());
            access.finish();
        } else {
            auto result = body(access.connection());
            access.finish();
            return result;
        }
    }

    // One access: holds its connection and the nesting guard; rolls back what is unfinished.
    class Access {
    public:
        enum class Wait { yes, no };
        Access(Pool& pool, Kind kind, std::set<std::string>* readTables, Wait wait = Wait::yes);
        ~Access();
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        // False when it was not to wait and no reader was free.
        bool acquired() const { return slot_ != nullptr; }
        Connection& connection();
        // Commits the transaction (a failing commit throws and is rolled back).
        void finish();

    private:
        void release() noexcept;

        Pool& pool_;
        Kind kind_;
        bool entered_ = false;
        Slot* slot_ = nullptr;
        std::unique_lock<std::mutex> writerLock_;
        // The connection's "synchronous" to restore after an unflushed write.
        std::optional<std::int64_t> synchronous_;
    };

    std::unique_ptr<Slot> openSlot(bool writer);
    // Null when it is not to wait and every reader is busy.
    Slot* acquireReader(Access::Wait wait);
    void releaseReader(Slot& slot);
    void trackedRead(const std::function<void(Connection&)>& body, std::set<std::string>& tables);
    void startObservation(const std::shared_ptr<detail::ObservationCore>& core);

    const std::optional<std::filesystem::path> file_;
    const Configuration config_;
    const int maximumReaders_;
    // The writer's mutex, counted for letWaitingWritesIn.
    std::unique_lock<std::mutex> takeWriter();

    std::unique_ptr<Slot> writer_;
    std::mutex writerMutex_;
    // Accesses that asked for the writer since the start, and of them those that had it.
    std::mutex writerQueueMutex_;
    std::condition_variable writerHad_;
    std::uint64_t writerAsked_ = 0;
    std::uint64_t writerGiven_ = 0;
    std::unique_ptr<Slot> checkpointer_;
    std::mutex checkpointerMutex_;
    std::mutex readersMutex_;
    std::condition_variable readerFreed_;
    std::vector<std::unique_ptr<Slot>> readerSlots_;
    std::unique_ptr<detail::ObservationCenter> observations_;
};

}  // namespace kelto::db
