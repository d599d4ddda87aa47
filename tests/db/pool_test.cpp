#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <stop_token>
#include <thread>

#include "db/lock_waits.h"
#include "db/migrator.h"
#include "db/pool.h"
#include "test_support.h"

namespace kelto::db {
namespace {

using testing::TemporaryFolder;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Configuration secureDelete() {
    return {.prepare = [](Connection& db) { db.exec("PRAGMA secure_delete = ON"); }};
}

std::int64_t count(Connection& db) {
    return *fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM t");
}

// Each case runs on an in-memory pool and on a file pool.
class PoolTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        pool = GetParam() ? Pool::open(folder.path() / "test.sqlite", secureDelete())
                          : Pool::inMemory(secureDelete());
        pool->write([](Connection& db) { db.exec("CREATE TABLE t (x INTEGER)"); });
    }
    TemporaryFolder folder;
    std::unique_ptr<Pool> pool;
};

INSTANTIATE_TEST_SUITE_P(InMemoryAndOnDisk, PoolTest, ::testing::Bool());

TEST_P(PoolTest, ThrowingWriteRollsBackAndRethrowsTheBodysError) {
    pool->write([](Connection& db) { execute(db, "INSERT INTO t VALUES (?)", 1); });
    EXPECT_THROW(pool->write([](Connection& db) {
        execute(db, "INSERT INTO t VALUES (?)", 2);
        throw Failure("boom");
    }),
                 Failure);
    EXPECT_EQ(pool->read(count), 1);
    // The writer is usable afterwards.
    EXPECT_EQ(pool->write([](Connection& db) { return execute(db, "DELETE FROM t"); }), 1);
}

TEST_P(PoolTest, NestedAccessOnTheSameThreadFailsClearlyInsteadOfDeadlocking) {
    auto nestedWrite = [&] { pool->write([](Connection& db) { db.exec("DELETE FROM t"); }); };
    auto nestedRead = [&] { pool->read(count); };
    EXPECT_THROW(pool->write([&](Connection&) { nestedWrite(); }), Error);
    EXPECT_THROW(pool->write([&](Connection&) { nestedRead(); }), Error);
    EXPECT_THROW(pool->read([&](Connection&) { nestedWrite(); }), Error);
    try {
        pool->write([&](Connection&) { nestedWrite(); });
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Nested database access"), std::string::npos);
    }
    // Another pool is another database.
    auto other = Pool::inMemory();
    EXPECT_NO_THROW(pool->write([&](Connection&) { other->read([](Connection&) {}); }));
}

TEST_P(PoolTest, ReadsCannotWriteAndEveryConnectionIsPrepared) {
    EXPECT_THROW(pool->read([](Connection& db) { db.exec("INSERT INTO t VALUES (1)"); }),
                 SQLite::Exception);
    EXPECT_EQ(pool->read([](Connection& db) {
        return fetchOne<std::int64_t>(db, "PRAGMA secure_delete");
    }),
              1);
    EXPECT_EQ(pool->write([](Connection& db) {
        return fetchOne<std::int64_t>(db, "PRAGMA secure_delete");
    }),
              1);
    pool->write([](Connection& db) { db.exec("INSERT INTO t VALUES (1)"); });
}

// tryRead runs on a free reader only and never waits: none in memory or while the one reader is
// taken by a read on another thread.
TEST_P(PoolTest, TryReadRunsOnlyOnAReaderThatIsFree) {
    pool->write([](Connection& db) { db.exec("INSERT INTO t VALUES (1)"); });
    const bool onDisk = GetParam();
    EXPECT_EQ(pool->tryRead(count), onDisk ? std::optional<std::int64_t>(1) : std::nullopt);
    if (!onDisk) return;

    auto single =
        Pool::open(folder.path() / "test.sqlite", {.prepare = {}, .maximumReaderCount = 1});
    auto fromAnotherThread = [&] {
        return std::async(std::launch::async, [&] { return single->tryRead(count); }).get();
    };
    EXPECT_EQ(single->read([&](Connection&) { return fromAnotherThread(); }), std::nullopt);
    EXPECT_EQ(fromAnotherThread(), 1);
}

// A write that inserts 2 into t on another thread and stays open until commit().
class OpenWrite {
public:
    explicit OpenWrite(Pool& pool)
        : writer_(std::async(std::launch::async, [this, &pool] {
              pool.write([this](Connection& db) {
                  db.exec("INSERT INTO t VALUES (2)");
                  inside_.set_value();
                  release_.get_future().wait();
              });
          })) {
        inside_.get_future().wait();
    }
    ~OpenWrite() {
        if (writer_.valid()) commit();
    }
    void commit() {
        release_.set_value();
        writer_.get();
    }

private:
    std::promise<void> inside_, release_;
    std::future<void> writer_;
};

TEST(PoolOnDisk, ReadersSeeTheLastCommitWhileAWriteIsOpen) {
    TemporaryFolder folder;
    auto pool = Pool::open(folder.path() / "test.sqlite");
    pool->write(
        [](Connection& db) { db.exec("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1)"); });
    EXPECT_EQ(
        pool->read([](Connection& db) { return fetchOne<std::string>(db, "PRAGMA journal_mode"); }),
        "wal");

    OpenWrite write(*pool);
    // Would hang here if readers waited for the writer.
    EXPECT_EQ(pool->read(count), 1);
    std::int64_t fromAnotherThread =
        std::async(std::launch::async, [&] { return pool->read(count); }).get();
    EXPECT_EQ(fromAnotherThread, 1);
    write.commit();
    EXPECT_EQ(pool->read(count), 2);
}

// An unflushed write relaxes "synchronous" for its own commit only: every later write of the
// writer flushes again, also after a body that threw.
TEST(PoolOnDisk, AnUnflushedWriteKeepsTheWritersFlushForTheWritesAfterIt) {
    TemporaryFolder folder;
    auto pool = Pool::open(folder.path() / "test.sqlite",
                           {.prepare = [](Connection& db) { db.exec("PRAGMA synchronous = FULL"); }});
    auto synchronous = [](Connection& db) { return fetchOne<std::int64_t>(db, "PRAGMA synchronous"); };
    pool->write([](Connection& db) { db.exec("CREATE TABLE t (x INTEGER)"); });
    EXPECT_EQ(pool->writeUnflushed([&](Connection& db) {
        db.exec("INSERT INTO t VALUES (1)");
        return synchronous(db);
    }), 1);
    EXPECT_EQ(pool->write(synchronous), 2);
    EXPECT_THROW(pool->writeUnflushed([](Connection& db) {
        db.exec("INSERT INTO t VALUES (2)");
        throw Failure("body");
    }), Failure);
    EXPECT_EQ(pool->write(synchronous), 2);
    EXPECT_EQ(pool->read(count), 1);
}

// The checkpoint beside the writer copies what was committed into the database file while a
// write is open, without waiting for it; stopped (the program quits), it copies nothing.
TEST(PoolOnDisk, ACheckpointBesideTheWriterRunsWhileAWriteIsOpenUnlessStopped) {
    TemporaryFolder folder;
    auto pool = Pool::open(folder.path() / "test.sqlite");
    pool->write([](Connection& db) { db.exec("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1)"); });
    // The file alone, without its log: what a checkpoint has copied into it.
    auto tableInFile = [&] {
        const auto copy = folder.path() / "copy.sqlite";
        std::filesystem::copy_file(folder.path() / "test.sqlite", copy,
                                   std::filesystem::copy_options::overwrite_existing);
        Connection db(copy.string(), SQLite::OPEN_READWRITE);
        return fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM sqlite_schema WHERE name = 't'");
    };
    EXPECT_EQ(tableInFile(), 0);
    std::stop_source stopped;
    stopped.request_stop();
    pool->checkpointBesideWriter(stopped.get_token());
    EXPECT_EQ(tableInFile(), 0);

    OpenWrite write(*pool);
    pool->checkpointBesideWriter();  // would hang here if it waited for the writer
    EXPECT_EQ(tableInFile(), 1);
    write.commit();
    EXPECT_EQ(pool->read(count), 2);
}

// Another process's lock: a write waits for it to go, until the program begins to quit. Runs in
// a child process, since the end of waiting holds for the rest of the process.
TEST(PoolOnDisk, AWriteWaitsForALockHeldElsewhereUntilQuitting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TemporaryFolder folder;
            Configuration config;
            config.busyTimeoutMs = 60000;
            auto pool = Pool::open(folder.path() / "test.sqlite", config);
            pool->write([](Connection& db) { db.exec("CREATE TABLE t (x INTEGER)"); });
            SQLite::Database other((folder.path() / "test.sqlite").string(),
                                   SQLite::OPEN_READWRITE);
            other.exec("BEGIN EXCLUSIVE");
            auto insert = [&] {
                return std::async(std::launch::async, [&] {
                    pool->write([](Connection& db) { db.exec("INSERT INTO t VALUES (1)"); });
                });
            };
            auto waiting = insert();
            if (waiting.wait_for(std::chrono::milliseconds(200)) != std::future_status::timeout) {
                std::_Exit(1);  // did not wait
            }
            other.exec("COMMIT");
            waiting.get();

            other.exec("BEGIN EXCLUSIVE");
            auto abandoned = insert();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            stopWaitingForLocks();
            if (abandoned.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
                std::_Exit(2);  // went on waiting
            }
            try {
                abandoned.get();
                std::_Exit(3);  // wrote despite the lock
            } catch (const SQLite::Exception& e) {
                std::_Exit(std::string(e.what()).find("locked") != std::string::npos ? 0 : 4);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

// A thread that must not wait (the GUI thread at the start) waits one moment in all for
// another program's lock, however many of its accesses meet it: the second fails at once, and a
// new scope has a moment of its own.
TEST(PoolOnDisk, AThreadThatMustNotWaitWaitsOneMomentInAllForALock) {
    TemporaryFolder folder;
    auto pool = Pool::open(folder.path() / "test.sqlite");
    pool->write([](Connection& db) { db.exec("CREATE TABLE t (x INTEGER)"); });
    SQLite::Database other((folder.path() / "test.sqlite").string(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    auto insert = [&] {
        pool->write([](Connection& db) { db.exec("INSERT INTO t VALUES (1)"); });
    };
    for (int scope = 0; scope < 2; ++scope) {
        const NoLockWaitsOnThisThread withoutWaiting;
        for (int access = 0; access < 3; ++access) {
            try {
                insert();
                ADD_FAILURE() << "wrote under another program's lock";
            } catch (const std::exception& e) {
                EXPECT_TRUE(isLockedElsewhere(e)) << e.what();
            }
            EXPECT_GT(NoLockWaitsOnThisThread::waited().count(), 0) << "never waited";
            EXPECT_LE(NoLockWaitsOnThisThread::waited(), std::chrono::milliseconds(200))
                << "waited a moment for each access";
        }
    }
    other.exec("COMMIT");
    const NoLockWaitsOnThisThread withoutWaiting;
    EXPECT_NO_THROW(insert());
}

TEST(PoolOnDisk, AFileThatIsNoDatabaseIsReportedAndLeftAlone) {
    TemporaryFolder folder;
    auto file = folder.path() / "notes.sqlite";
    std::string content(8192, 'x');
    std::ofstream(file) << content;
    try {
        Pool::open(file);
        FAIL() << "opened a file that is no database";
    } catch (const SQLite::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("not a database"), std::string::npos) << e.what();
    }
    std::ifstream in(file);
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, content);
}

TEST(Migrator, AppliesEachMigrationOnceInOrderAndStopsAtAFailingOne) {
    auto pool = Pool::inMemory();
    std::vector<std::string> ran;
    bool failSecond = true;
    Migrator migrator;
    migrator
        .registerMigration("one",
                           [&](Connection& db) {
                               ran.push_back("one");
                               db.exec("CREATE TABLE a (x)");
                           })
        .registerMigration("two",
                           [&](Connection& db) {
                               ran.push_back("two");
                               db.exec("CREATE TABLE b (x)");
                               if (failSecond) throw Failure("two failed");
                           })
        .registerMigration("three", [&](Connection&) { ran.push_back("three"); });

    EXPECT_THROW(migrator.migrate(*pool), Failure);
    pool->read([](Connection& db) {
        EXPECT_EQ(Migrator::appliedIdentifiers(db), std::vector<std::string>{"one"});
        EXPECT_FALSE(db.tableExists("b"));
    });

    failSecond = false;
    migrator.migrate(*pool);
    migrator.migrate(*pool);
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "two", "two", "three"}));
    pool->read([](Connection& db) {
        EXPECT_EQ(Migrator::appliedIdentifiers(db),
                  (std::vector<std::string>{"one", "two", "three"}));
    });
}

}  // namespace
}  // namespace kelto::db
