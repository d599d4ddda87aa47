#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "db/pool.h"
#include "test_support.h"

namespace kelto::db {
namespace {

using testing::Inbox;
using testing::TemporaryFolder;

// One observation of "SELECT COUNT(*) FROM a" with its deliveries and fetch count. The pool
// has one observation worker, so observations fetch in the order they were queued.
class ObservationTest : public ::testing::Test {
protected:
    void SetUp() override {
        pool->write([](Connection& db) { db.exec("CREATE TABLE a (x); CREATE TABLE b (x)"); });
    }

    Observation observeCount() {
        return pool->observe(
            [this](Connection& db) {
                ++fetches;
                return *fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM a");
            },
            inbox.executor(), [this](const std::int64_t& v) { values.push_back(v); },
            [this](const std::string& e) { errors.push_back(e); });
    }

    void insert(const char* table) {
        pool->write(
            [&](Connection& db) { db.exec(std::string("INSERT INTO ") + table + " VALUES (1)"); });
    }

    // Waits until every fetch queued so far has run: a fresh observation fetches after them.
    void settle() {
        bool done = false;
        auto barrier = pool->observe([](Connection&) { return 0; }, inbox.executor(),
                                     [&](const int&) { done = true; });
        inbox.runUntil([&] { return done; });
        inbox.runPending();
    }

    std::unique_ptr<Pool> pool = Pool::inMemory();
    Inbox inbox;
    std::atomic<int> fetches{0};
    std::vector<std::int64_t> values;
    std::vector<std::string> errors;
};

TEST_F(ObservationTest, DeliversTheStartValueAndAgainOnlyAfterACommitThatChangesIt) {
    insert("a");
    auto observation = observeCount();
    inbox.runUntil([&] { return values.size() == 1; });
    EXPECT_EQ(values, std::vector<std::int64_t>{1});

    insert("b");  // a table the fetch does not read
    settle();
    EXPECT_EQ(fetches, 1);

    pool->write([](Connection& db) { db.exec("UPDATE a SET x = 2"); });  // count unchanged
    settle();
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(values.size(), 1u);

    insert("a");
    inbox.runUntil([&] { return values.size() == 2; });
    EXPECT_EQ(values, (std::vector<std::int64_t>{1, 2}));

    // A rolled-back write changes nothing.
    EXPECT_ANY_THROW(pool->write([](Connection& db) {
        db.exec("INSERT INTO a VALUES (1)");
        throw std::runtime_error("no");
    }));
    settle();
    EXPECT_EQ(fetches, 3);
}

TEST_F(ObservationTest, DeleteOfAWholeTableIsSeen) {
    insert("a");
    auto observation = observeCount();
    inbox.runUntil([&] { return values.size() == 1; });
    pool->write([](Connection& db) { db.exec("DELETE FROM a"); });
    inbox.runUntil([&] { return values.size() == 2; });
    EXPECT_EQ(values, (std::vector<std::int64_t>{1, 0}));
}

TEST_F(ObservationTest, ABurstOfCommitsCoalescesToTheLatestValue) {
    auto observation = observeCount();
    inbox.runUntil([&] { return values.size() == 1; });
    for (int i = 0; i < 1000; ++i) insert("a");
    // Deliveries wait for this thread, so at most one is queued however many fetches ran.
    EXPECT_LE(inbox.queued(), 1u);
    inbox.runUntil([&] { return values.back() == 1000; });
    // The start value, the one queued during the burst, the fetch running at its end, and the
    // fetch queued after it.
    EXPECT_LE(values.size(), 4u);
}

// On disk, so that writes go on while the fetch holds its reader.
TEST(ObservationOnDisk, CommitsDuringAFetchCostOneMoreFetch) {
    TemporaryFolder folder;
    auto pool = Pool::open(folder.path() / "test.sqlite");
    pool->write([](Connection& db) { db.exec("CREATE TABLE a (x)"); });
    Inbox inbox;
    std::vector<std::int64_t> values;
    std::atomic<int> fetches{0};
    std::atomic<bool> holdNext{false};
    std::promise<void> started, release;
    auto releaseFuture = release.get_future().share();
    auto observation = pool->observe(
        [&, releaseFuture](Connection& db) {
            ++fetches;
            if (holdNext.exchange(false)) {
                started.set_value();
                releaseFuture.wait();
            }
            return *fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM a");
        },
        inbox.executor(), [&](const std::int64_t& v) { values.push_back(v); });
    inbox.runUntil([&] { return values.size() == 1; });

    holdNext = true;
    auto insert = [&] { pool->write([](Connection& db) { db.exec("INSERT INTO a VALUES (1)"); }); };
    insert();
    started.get_future().wait();
    for (int i = 1; i < 1000; ++i) insert();
    release.set_value();
    inbox.runUntil([&] { return values.back() == 1000; });
    EXPECT_EQ(values, (std::vector<std::int64_t>{0, 1000}));
    EXPECT_LE(fetches, 3);
}

TEST_F(ObservationTest, AFetchErrorIsReportedOnceAndEndsTheObservation) {
    auto observation = pool->observe(
        [this](Connection& db) {
            ++fetches;
            auto n = *fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM a");
            if (n == 1) throw std::runtime_error("broken fetch");
            return n;
        },
        inbox.executor(), [this](const std::int64_t& v) { values.push_back(v); },
        [this](const std::string& e) { errors.push_back(e); });
    inbox.runUntil([&] { return values.size() == 1; });
    insert("a");
    inbox.runUntil([&] { return errors.size() == 1; });
    insert("a");
    settle();
    EXPECT_EQ(errors, std::vector<std::string>{"broken fetch"});
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(values, std::vector<std::int64_t>{0});
}

TEST_F(ObservationTest, CancelWhileTheFetchRunsDeliversNothingMore) {
    std::promise<void> started, release;
    auto releaseFuture = release.get_future().share();
    auto observation = pool->observe(
        [&, releaseFuture](Connection& db) {
            started.set_value();
            releaseFuture.wait();
            return *fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM a");
        },
        inbox.executor(), [this](const std::int64_t& v) { values.push_back(v); });
    started.get_future().wait();
    observation.cancel();
    release.set_value();
    settle();
    insert("a");
    settle();
    EXPECT_TRUE(values.empty());
}

TEST_F(ObservationTest, ACancelledObservationsKeptValuesAreFreedOnAWorker) {
    // Every copy of a value shares one probe, which notes the thread that frees the last one.
    struct Probe {
        std::promise<std::thread::id>* freedOn;
        ~Probe() { freedOn->set_value(std::this_thread::get_id()); }
    };
    struct Value {
        std::shared_ptr<Probe> probe;
        bool operator==(const Value&) const { return true; }
    };
    std::promise<std::thread::id> freedOn;
    int delivered = 0;
    auto observation =
        pool->observe([&](Connection&) { return Value{std::make_shared<Probe>(&freedOn)}; },
                      inbox.executor(), [&](const Value&) { ++delivered; });
    inbox.runUntil([&] { return delivered == 1; });
    observation.cancel();
    auto freed = freedOn.get_future();
    ASSERT_EQ(freed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(freed.get(), std::this_thread::get_id());
}

TEST_F(ObservationTest, ACallbackMayCancelItsOwnObservation) {
    Observation observation;
    observation = pool->observe(
        [](Connection& db) { return *fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM a"); },
        inbox.executor(),
        [&](const std::int64_t& v) {
            values.push_back(v);
            observation.cancel();
        });
    inbox.runUntil([&] { return values.size() == 1; });
    insert("a");
    settle();
    EXPECT_EQ(values.size(), 1u);
}

// A worker compares each fetch with the last one before it hands it on. A commit meanwhile
// fetches again after that, not beside it on another worker with the same kept values.
TEST(ObservationOnDisk, ACommitWhileAValueIsHandedOnFetchesAgainAfterIt) {
    struct Count {
        std::int64_t n = 0;
        const std::function<void()>* compared = nullptr;
        bool operator==(const Count& other) const {
            (*compared)();
            return n == other.n;
        }
    };
    TemporaryFolder folder;
    // Two observation workers: one held in the comparison, the other free for a fetch beside it.
    Configuration twoWorkers;
    twoWorkers.maximumReaderCount = 3;
    auto pool = Pool::open(folder.path() / "test.sqlite", twoWorkers);
    pool->write([](Connection& db) { db.exec("CREATE TABLE a (x)"); });
    auto insert = [&] { pool->write([](Connection& db) { db.exec("INSERT INTO a VALUES (1)"); }); };
    std::atomic<bool> holdNext{false}, holding{false};
    std::atomic<int> fetches{0}, fetchesWhileHolding{0};
    std::promise<void> held, release;
    auto releaseFuture = release.get_future().share();
    const std::function<void()> compared = [&, releaseFuture] {
        if (!holdNext.exchange(false)) return;
        holding = true;
        held.set_value();
        releaseFuture.wait();
    };
    Inbox inbox;
    std::vector<std::int64_t> values;
    auto observation = pool->observe(
        [&](Connection& db) {
            ++fetches;
            if (holding) ++fetchesWhileHolding;
            return Count{*fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM a"), &compared};
        },
        inbox.executor(), [&](const Count& v) { values.push_back(v.n); });
    inbox.runUntil([&] { return values.size() == 1; });

    holdNext = true;
    insert();
    held.get_future().wait();
    insert();
    // The free worker takes fetches in the order they were queued: once this one has run, a
    // fetch the commit queued beside the held one has run before it.
    bool probed = false;
    auto probe = pool->observe([](Connection&) { return 0; }, inbox.executor(),
                               [&](const int&) { probed = true; });
    inbox.runUntil([&] { return probed; });
    holding = false;
    release.set_value();
    inbox.runUntil([&] { return values.back() == 2; });
    EXPECT_EQ(fetchesWhileHolding, 0);
    EXPECT_EQ(fetches, 3);
}

TEST(ObservationOnDisk, ReadsRunOnReadersAndSeeEachCommit) {
    TemporaryFolder folder;
    auto pool = Pool::open(folder.path() / "test.sqlite");
    pool->write([](Connection& db) { db.exec("CREATE TABLE a (x)"); });
    Inbox inbox;
    std::vector<std::int64_t> values;
    auto observation = pool->observe(
        [](Connection& db) { return *fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM a"); },
        inbox.executor(), [&](const std::int64_t& v) { values.push_back(v); });
    inbox.runUntil([&] { return values.size() == 1; });
    for (int i = 1; i <= 3; ++i) {
        pool->write([](Connection& db) { db.exec("INSERT INTO a VALUES (1)"); });
        inbox.runUntil([&] { return values.back() == i; });
    }
}

}  // namespace
}  // namespace kelto::db
