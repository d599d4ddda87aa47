/*
 * Tests the app's on-disk and in-memory database wrapper. Each case opens it with a fake system
 * description and then checks file modes, the device row, WAL handling and recovery after a crash,
 * locks held by another program, clock seeding, change-log compaction, checkpoints and
 * observation. The DataHome fixture points XDG_DATA_HOME at a temporary folder, so every
 * openOnDisk call in a case resolves to the same file. CrashCopy builds on it: it leaves the files
 * as a killed process would and gives each of them a second hard-linked name. Helpers read a
 * path's permission bits and whole content, so a case can prove a file was left unchanged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/log.h"
#include "core/tracked_app.h"
#include "db/lock_waits.h"
#include "db/records.h"
#include "storage_test_support.h"
#include "support/scoped_environment.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;
using platform::FakeSystemInfo;
using ::testing::HasSubstr;
using testing::Inbox;
using testing::memoryDatabase;
using testing::readOne;
using testing::segment;
using testing::TemporaryFolder;

// Keeps only the nine rwx bits, so 0600 compares directly. The result of stat is not checked, so a
// missing path reads as 0 from the zeroed struct.
unsigned permissions(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// Reads the whole file as bytes. A path that cannot be opened yields an empty string.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Points the data home at a folder of the test.
class DataHome : public ::testing::Test {
protected:
    // The data home is the "share" folder inside the test folder. The database lives two levels
    // below it.
    fs::path home() const { return folder.path() / "share"; }
    fs::path file() const { return home() / "Kelto" / "kelto.sqlite"; }
    // The start-up error of opening the database; empty when it opens.
    static std::string openError() {
        try {
            // openOnDisk's result is discarded, so a database that does open is closed again at
            // once.
            AppDatabase::openOnDisk(FakeSystemInfo());
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    // Declared before dataHome: members are initialised in declaration order, and dataHome's
    // initialiser calls home(), which needs the folder to exist.
    TemporaryFolder folder;
    // Sets XDG_DATA_HOME for the fixture's lifetime, so every openOnDisk in a case lands under the
    // test folder.
    testing::ScopedEnvironment dataHome{"XDG_DATA_HOME", home().string()};
};

TEST_F(DataHome, FirstStartCreatesAPrivateFolderAndFileAndOneLocalDevice) {
    // before and after bracket the open, so lastSeen must fall inside that window.
    Date before = currentDate();
    auto database =
        AppDatabase::openOnDisk(FakeSystemInfo("Ann's Laptop", std::string("Model7,1\0\0", 10)));
    Date after = currentDate();

    EXPECT_EQ(database->location(), file());
    EXPECT_EQ(permissions(home() / "Kelto"), 0700u);
    EXPECT_EQ(permissions(file()), 0600u);
    // The -wal file already exists after the open because the database is in WAL mode, and it too
    // must be private.
    EXPECT_EQ(permissions(fs::path(file().string() + "-wal")), 0600u);
    EXPECT_EQ(readOne<std::string>(*database, "PRAGMA journal_mode"), "wal");

    const Device& device = database->localDevice();
    EXPECT_EQ(device.name, "Ann's Laptop");
    EXPECT_EQ(device.model, "Model7,1");
    EXPECT_TRUE(device.isLocal);
    ASSERT_TRUE(device.lastSeen);
    EXPECT_LE(before, *device.lastSeen);
    EXPECT_LE(*device.lastSeen, after);
    // Exactly one device row exists, and it equals the local device returned by the wrapper.
    auto rows = database->pool().read([](db::Connection& c) { return db::fetchAll<Device>(c); });
    EXPECT_EQ(rows, std::vector<Device>{device});
}

TEST_F(DataHome, ALaterStartKeepsTheDeviceRowAsItWas) {
    // The temporary wrapper is closed at the end of this statement; only the copied Device
    // survives.
    Device first = AppDatabase::openOnDisk(FakeSystemInfo("Old Name"))->localDevice();
    // A different name and model on the second start must not overwrite the stored row.
    auto database = AppDatabase::openOnDisk(FakeSystemInfo("New Name", "Other"));
    EXPECT_EQ(database->localDevice(), first);
    EXPECT_EQ(readOne<std::int64_t>(*database, "SELECT COUNT(*) FROM device"), 1);
}

TEST_F(DataHome, AnUnusableDataFolderIsReported) {
    // A plain file where a folder would be needed, so the data home below it cannot be created.
    std::ofstream(folder.path() / "plain-file") << "x";
    {
        // Scoped so that the normal data home is restored before the read-only part below.
        testing::ScopedEnvironment underAFile("XDG_DATA_HOME",
                                              (folder.path() / "plain-file" / "share").string());
        EXPECT_THROW(AppDatabase::openOnDisk(FakeSystemInfo()), fs::filesystem_error);
    }

    // The check relies on file modes, which do not stop root, so it is skipped there.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    fs::create_directories(home());
    // Read and execute without write: the Kelto folder cannot be created inside.
    fs::permissions(home(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(AppDatabase::openOnDisk(FakeSystemInfo()), fs::filesystem_error);
}

TEST_F(DataHome, AFileThatIsNoDatabaseOrIsTruncatedIsReportedAndLeftUntouched) {
    fs::create_directories(file().parent_path());
    // 4096 bytes of 'k' have no SQLite header, so the open must fail and name the file.
    std::ofstream(file(), std::ios::binary) << std::string(4096, 'k');
    EXPECT_THAT(openError(), HasSubstr(file().string()));
    // Failing must not rewrite or reset the user's file.
    EXPECT_EQ(contents(file()), std::string(4096, 'k'));
    fs::remove(file());

    {
        auto database = AppDatabase::openOnDisk(FakeSystemInfo());
        database->write([](SyncWriter& w) {
            // 500 saves give the database enough pages that halving the file cuts off real data.
            for (int i = 0; i < 500; ++i) w.save(segment("s" + std::to_string(i), "com.a", i, 1));
        });
        // Moves the log's pages into the main file, so the resize below truncates the database
        // itself and not just an unused log.
        database->truncateWAL();
    }
    // The wrapper was closed at the brace above, so no connection holds the file while it is cut.
    fs::resize_file(file(), fs::file_size(file()) / 2);
    std::string truncated = contents(file());
    EXPECT_THAT(openError(), HasSubstr(file().string()));
    EXPECT_EQ(contents(file()), truncated);
}

TEST_F(DataHome, EveryOpenMakesTheFolderAndAllDatabaseFilesPrivateAgain) {
    // The first open creates the folder and files with private modes.
    AppDatabase::openOnDisk(FakeSystemInfo());
    // Another program keeps the log files in place while the modes are loosened.
    auto other = db::Pool::open(file());
    other->write([](db::Connection& db) { db.exec("CREATE TABLE loose (x)"); });
    const fs::path files[] = {file(), file().string() + "-wal", file().string() + "-shm"};
    ASSERT_EQ(::chmod(file().parent_path().c_str(), 0755), 0);
    for (const auto& f : files) ASSERT_EQ(::chmod(f.c_str(), 0644), 0) << f;

    // The reopen must restore 0700 on the folder and 0600 on each of the three files.
    AppDatabase::openOnDisk(FakeSystemInfo());
    EXPECT_EQ(permissions(file().parent_path()), 0700u);
    for (const auto& f : files) EXPECT_EQ(permissions(f), 0600u) << f;
}

// The names beside the database that hold something of the user's: the log files' names are
// SQLite's, made by it, and what stands there (a link, dangling or not, to a file of the user's)
// is moved aside untouched before the open, which then works and writes. Only the program's own
// files are made private.
TEST_F(DataHome, LinksAtTheLogFilesAreMovedAsideAndTheirTargetsNeverChange) {
    // Creates the database first, so the symlinks below replace real log files.
    AppDatabase::openOnDisk(FakeSystemInfo());
    const fs::path wal = file().string() + "-wal";
    const fs::path shm = file().string() + "-shm";
    struct Case {
        std::string name;
        bool dangling;
    };
    // One case links to existing files of the user's, the other to targets that do not exist.
    for (const Case& c : {Case{"to a file", false}, Case{"dangling", true}}) {
        SCOPED_TRACE(c.name);
        const fs::path mine[] = {folder.path() / (c.name + " notes"),
                                 folder.path() / (c.name + " photo")};
        for (const auto& target : mine) {
            // In the dangling case the targets are never created, so the links point at nothing.
            if (c.dangling) continue;
            std::ofstream(target) << "the user's own";
            ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        }
        fs::remove(wal);
        fs::remove(shm);
        fs::create_symlink(mine[0], wal);
        fs::create_symlink(mine[1], shm);

        {
            auto database = AppDatabase::openOnDisk(FakeSystemInfo());
            // The write proves the open works with real log files in place of the moved links.
            database->write([&](SyncWriter& w) { w.save(segment(c.name, "com.a", 0, 1)); });
            EXPECT_EQ(permissions(wal), 0600u);
            EXPECT_EQ(permissions(shm), 0600u);
        }
        for (const auto& target : mine) {
            if (c.dangling) {
                // The open did not follow a dangling link to create its target.
                EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << target;
                continue;
            }
            // The targets keep 0644 and their content, so neither a chmod nor a write went through
            // the link.
            EXPECT_EQ(permissions(target), 0644u) << target;
            EXPECT_EQ(contents(target), "the user's own") << target;
        }
        for (const fs::path& name : {wal, shm}) {
            // Each link is found under its name with ".not-kelto" appended. It is removed so the
            // next case starts clean.
            const fs::path aside = name.string() + ".not-kelto";
            EXPECT_TRUE(fs::is_symlink(aside)) << aside;
            fs::remove(aside);
        }
    }
}

// What a crash leaves (the last commits in the log) copied with hard links, as some backup tools
// copy a folder: every file has a second name in the folder "snapshot".
class CrashCopy : public DataHome {
protected:
    // Second names for the crashed files live here, outside the database folder.
    fs::path snapshot() const { return folder.path() / "snapshot"; }
    fs::path wal() const { return file().string() + "-wal"; }
    fs::path shm() const { return file().string() + "-shm"; }

    // The files are copied while the wrapper is still open, so the log holds the last commit. The
    // folder is then replaced by the copy, and each file gets a hard link in snapshot(), which
    // makes its link count 2.
    void SetUp() override {
        const fs::path crashed = folder.path() / "crashed";
        fs::create_directories(crashed);
        fs::create_directories(snapshot());
        // The empty suffix stands for the main database file.
        const char* suffixes[] = {"", "-wal", "-shm"};
        {
            auto database = AppDatabase::openOnDisk(FakeSystemInfo());
            database->write(
                [](SyncWriter& w) { w.save(segment("before the crash", "com.a", 0, 40)); });
            // The files as a kill leaves them: copied while the database is open.
            ASSERT_GT(fs::file_size(wal()), 0u);
            for (const char* suffix : suffixes) {
                fs::copy_file(file().string() + suffix,
                              crashed / (std::string("kelto.sqlite") + suffix));
            }
        }
        // The closed database's own folder is removed, and the copy taken while it was open takes
        // its place.
        fs::remove_all(file().parent_path());
        fs::rename(crashed, file().parent_path());
        for (const char* suffix : suffixes) {
            const std::string name = std::string("kelto.sqlite") + suffix;
            // Hard links, not copies: a change made through either name shows through the other.
            ASSERT_EQ(::link((file().parent_path() / name).c_str(), (snapshot() / name).c_str()),
                      0);
        }
    }

    // 1 when the segment saved before the crash survived, 0 when the log holding it was not
    // replayed.
    static std::int64_t commitsKept(AppDatabase& database) {
        return readOne<std::int64_t>(
            database, "SELECT COUNT(*) FROM activity_segment WHERE id = 'before the crash'");
    }
};

// The log is the database's own and is used as it is, with its commits; its mode is the
// database's, through both names.
TEST_F(CrashCopy, TheDatabasesOwnLogWithASecondNameKeepsItsCommits) {
    // Loosened through the snapshot name only. Both names share one inode, so the check after the
    // open shows the database's own log was made private.
    ASSERT_EQ(::chmod((snapshot() / "kelto.sqlite-wal").c_str(), 0644), 0);

    auto database = AppDatabase::openOnDisk(FakeSystemInfo());
    EXPECT_EQ(commitsKept(*database), 1);
    // A mode of 0600 seen through the second name means the chmod hit the shared inode.
    EXPECT_EQ(permissions(snapshot() / "kelto.sqlite-wal"), 0600u);
    // No ".not-kelto" entry may appear: this log is the database's own and stays at its name.
    for (const auto& entry : fs::directory_iterator(file().parent_path())) {
        EXPECT_EQ(entry.path().string().find("not-kelto"), std::string::npos) << entry.path();
    }
    // A count of 2 shows the log was neither replaced nor moved away from its second name.
    EXPECT_EQ(fs::hard_link_count(wal()), 2u);
}

// A log with a second name that cannot show it is the database's (its index is gone, or only its
// header's checksum is wrong, so SQLite would start it over) is moved aside and never changed
// through its other name; the database opens and records without it.
TEST_F(CrashCopy, ALogWithASecondNameThatCannotShowItIsTheDatabasesIsMovedAsideUnchanged) {
    const fs::path mine = snapshot() / "kelto.sqlite-wal";
    ASSERT_EQ(::chmod(mine.c_str(), 0644), 0);
    const std::string crashLog = contents(mine);
    struct Case {
        std::string name;
        std::function<void()> spoil;
    };
    // Removing the index leaves a log that cannot be matched to the database.
    const Case cases[] = {{"without its index", [&] { fs::remove(shm()); }},
                          {"with a wrong header checksum", [&] {
                               std::string log = crashLog;
                               // Byte 31 is the last byte of the 32-byte WAL header, inside its
                               // checksum. Flipping one bit there spoils the checksum alone.
                               log[31] = static_cast<char>(log[31] ^ 1);
                               // in|out keeps the file from being truncated on open and rewrites
                               // it in place through the snapshot name.
                               std::ofstream(mine, std::ios::binary | std::ios::in | std::ios::out)
                                   << log;
                           }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        // Taken after spoil(), so it compares against the spoiled log that must stay untouched.
        const std::string before = contents(mine);
        {
            auto database = AppDatabase::openOnDisk(FakeSystemInfo());
            database->write([&](SyncWriter& w) { w.save(segment(c.name, "com.a", 0, 1)); });
            // The crash's commit is lost, since its log was moved aside rather than replayed.
            EXPECT_EQ(commitsKept(*database), 0);
            EXPECT_EQ(readOne<std::int64_t>(*database, "SELECT COUNT(*) FROM activity_segment"),
                      static_cast<std::int64_t>(&c - cases) + 1);
        }
        EXPECT_TRUE(contents(mine) == before) << "changed";
        EXPECT_EQ(permissions(mine), 0644u);
        const fs::path aside = wal().string() + ".not-kelto";
        // The aside name is the same inode as the snapshot log, so the file was moved and not
        // copied.
        EXPECT_TRUE(fs::equivalent(aside, mine));
        // The next case starts from the crash again, its log at its name.
        fs::remove(aside);
        fs::remove(wal());
        fs::remove(shm());
        // The -shm link in snapshot still exists even after the first case removed the folder's
        // name, so both names can be relinked.
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::string name = std::string("kelto.sqlite") + suffix;
            ASSERT_EQ(::link((snapshot() / name).c_str(), (file().parent_path() / name).c_str()),
                      0);
        }
    }
}

// A second name of a file that is not the database's log or index (the user's notes, an empty
// file, another database's log) is moved aside and never changed; the database opens and
// records.
TEST_F(DataHome, ASecondNameOfAnotherFileAtTheLogFilesIsMovedAsideUnchanged) {
    // The log of another database with pages of `pageSize` bytes, as it stands while it is open.
    const auto otherLog = [&](int pageSize) {
        // The page size is part of the file name, so the two calls create separate databases.
        const fs::path other = folder.path() / ("other " + std::to_string(pageSize) + ".sqlite");
        SQLite::Database db(other.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("PRAGMA page_size = " + std::to_string(pageSize));
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("CREATE TABLE t (x); INSERT INTO t VALUES (1)");
        // Read before db is destroyed at the end of the lambda, while the connection still keeps
        // the WAL populated.
        return contents(other.string() + "-wal");
    };
    const std::string largerPages = otherLog(8192);
    const std::string samePages = otherLog(4096);
    ASSERT_FALSE(largerPages.empty());
    ASSERT_FALSE(samePages.empty());
    // The app's page size is 4096, so the samePages log differs from the app's own log only in
    // belonging to another database.
    ASSERT_EQ(readOne<std::int64_t>(*AppDatabase::openOnDisk(FakeSystemInfo()), "PRAGMA page_size"),
              4096);
    struct Case {
        std::string name;
        std::string suffix;
        std::string content;
    };
    const Case cases[] = {{"notes at the log", "-wal", "the user's own"},
                          {"an empty file at the log", "-wal", ""},
                          {"another database's log", "-wal", largerPages},
                          {"another database's log of the same page size", "-wal", samePages},
                          {"notes at the index", "-shm", "the user's own"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path name = file().string() + c.suffix;
        const fs::path mine = folder.path() / c.name;
        // The hard link made below gives this file a second name at the log or index position.
        std::ofstream(mine, std::ios::binary) << c.content;
        ASSERT_EQ(::chmod(mine.c_str(), 0644), 0);
        fs::remove(name);
        ASSERT_EQ(::link(mine.c_str(), name.c_str()), 0);

        {
            auto database = AppDatabase::openOnDisk(FakeSystemInfo());
            database->write([&](SyncWriter& w) { w.save(segment(c.name, "com.a", 0, 1)); });
            EXPECT_EQ(readOne<std::int64_t>(*database, "SELECT COUNT(*) FROM activity_segment"),
                      static_cast<std::int64_t>(&c - cases) + 1);
        }
        // Compared with == inside EXPECT_TRUE so that a binary log is not printed on failure.
        EXPECT_TRUE(contents(mine) == c.content) << "changed";
        EXPECT_EQ(permissions(mine), 0644u);
        const fs::path aside = name.string() + ".not-kelto";
        EXPECT_TRUE(fs::equivalent(aside, mine));
        fs::remove(aside);
    }
}

// A link at the database itself is how a user keeps it on another disk: a database there opens,
// records, and is the one made private; a file there that is no database is left as it was.
TEST_F(DataHome, ALinkAtTheDatabaseOpensADatabaseElsewhereAndLeavesAnythingElseAlone) {
    fs::create_directories(file().parent_path());
    const fs::path notes = folder.path() / "notes.txt";
    std::ofstream(notes) << std::string(4096, 'n');
    ASSERT_EQ(::chmod(notes.c_str(), 0644), 0);
    fs::create_symlink(notes, file());
    // A link to a non-database file fails the open with the link's path in the message.
    EXPECT_THAT(openError(), HasSubstr(file().string()));
    EXPECT_EQ(permissions(notes), 0644u);
    EXPECT_EQ(contents(notes), std::string(4096, 'n'));
    // Removes only the link; the notes file stays.
    fs::remove(file());

    const fs::path elsewhere = folder.path() / "other disk" / "kelto.sqlite";
    fs::create_directories(elsewhere.parent_path());
    {
        // Builds a database at the other location directly, without touching the data home, and
        // closes it at the brace.
        AppDatabase database(db::Pool::open(elsewhere), elsewhere, "Mac", FakeSystemInfo());
    }
    // Loosened so the next open must tighten the link's target.
    ASSERT_EQ(::chmod(elsewhere.c_str(), 0644), 0);
    fs::create_symlink(elsewhere, file());
    auto database = AppDatabase::openOnDisk(FakeSystemInfo());
    database->write([](SyncWriter& w) { w.save(segment("s1", "com.a", 0, 1)); });
    // The open keeps the link in place and makes the target private.
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(permissions(elsewhere), 0600u);
    EXPECT_EQ(permissions(elsewhere.string() + "-wal"), 0600u);
    EXPECT_EQ(readOne<std::int64_t>(*database, "SELECT COUNT(*) FROM activity_segment"), 1);
}

// A database the program may read but not write stops start-up with an error naming the file,
// instead of starting and failing every save.
TEST_F(DataHome, AReadOnlyDatabaseIsAStartUpErrorNamingTheFile) {
    // Creates the file so it can be bind-mounted.
    AppDatabase::openOnDisk(FakeSystemInfo());
    // Root writes through file modes: only a read-only mount of the file stops it.
    if (::mount(file().c_str(), file().c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
    }
    // Detaches the mount at scope exit, even when an expectation fails or a skip returns.
    struct Unmount {
        fs::path file;
        ~Unmount() { ::umount2(file.c_str(), MNT_DETACH); }
    } unmount{file()};
    if (::mount(nullptr, file().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
        0) {
        GTEST_SKIP() << "cannot remount read-only here: " << std::strerror(errno);
    }
    std::string error = openError();
    EXPECT_THAT(error, HasSubstr(file().string()));
    // The error names the file and says it is read-only, rather than being deferred to a later
    // save.
    EXPECT_THAT(error, HasSubstr("readonly"));
}

// Another program holds the write lock: a database that needs no write to open opens at once on
// a thread that must not wait, with its own device, and writes there fail at once until the
// lock goes. One that needs a write to open reports the lock.
TEST_F(DataHome, ALockHeldElsewhereNeverStopsADatabaseThatNeedsNoWriteToOpen) {
    // Opens and closes once so the schema exists and the later open needs no write.
    const std::string device = AppDatabase::openOnDisk(FakeSystemInfo())->localDevice().id;
    SQLite::Database other(file().string(), SQLite::OPEN_READWRITE);
    // The exclusive transaction holds the write lock until COMMIT below.
    other.exec("BEGIN EXCLUSIVE");
    const db::NoLockWaitsOnThisThread withoutWaiting;

    std::unique_ptr<AppDatabase> opened;
    // The open must succeed despite the lock held elsewhere, because the database is already
    // migrated.
    ASSERT_NO_THROW(opened = AppDatabase::openOnDisk(FakeSystemInfo()));
    EXPECT_EQ(opened->localDevice().id, device);
    auto touch = [&] {
        // An update that changes nothing but still needs the write lock.
        opened->write([](SyncWriter& w) { w.db.exec("UPDATE device SET name = name"); });
    };
    try {
        // Expected to throw at once rather than wait, because of withoutWaiting.
        touch();
        ADD_FAILURE() << "wrote under another program's lock";
    } catch (const std::exception& e) {
        EXPECT_TRUE(db::isLockedElsewhere(e)) << e.what();
    }
    other.exec("COMMIT");
    // Once the other program commits, the same write goes through.
    EXPECT_NO_THROW(touch());

    const fs::path fresh = home() / "fresh.sqlite";
    // Only WAL mode is set and there is no schema, so opening it as the app's database needs a
    // migration write.
    SQLite::Database(fresh.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
        .exec("PRAGMA journal_mode = WAL");
    SQLite::Database freshLock(fresh.string(), SQLite::OPEN_READWRITE);
    freshLock.exec("BEGIN EXCLUSIVE");
    try {
        // Constructing the wrapper directly runs that migration and must report the lock.
        AppDatabase(db::Pool::open(fresh, AppDatabase::configuration()), fresh, "Test",
                    FakeSystemInfo());
        ADD_FAILURE() << "migrated under another program's lock";
    } catch (const std::exception& e) {
        EXPECT_TRUE(db::isLockedElsewhere(e)) << e.what();
    }
}

TEST(AppDatabase, DeviceNameAndModelFallBackWhenTheSystemHasNone) {
    // An empty name falls back to "This Computer".
    EXPECT_EQ(AppDatabase::computerName(FakeSystemInfo()), "This Computer");
    EXPECT_EQ(AppDatabase::computerName(FakeSystemInfo("Desk")), "Desk");
    EXPECT_EQ(AppDatabase::hardwareModel(FakeSystemInfo()), std::nullopt);
    // A leading NUL leaves an empty model, which counts as none.
    EXPECT_EQ(AppDatabase::hardwareModel(FakeSystemInfo("", std::string("\0x", 2))), std::nullopt);
    // A byte that is not valid UTF-8 makes the whole model none.
    EXPECT_EQ(AppDatabase::hardwareModel(FakeSystemInfo("", "bad \xff")), std::nullopt);
    // The model is cut at the first NUL, so "junk" is dropped.
    EXPECT_EQ(AppDatabase::hardwareModel(FakeSystemInfo("", std::string("M1\0junk", 7))), "M1");
    EXPECT_EQ(memoryDatabase()->localDevice().name, "Test Mac");
}

// The clock continues after the newest change-log stamp, or starts at zero without a usable one.
TEST(AppDatabase, TheClockIsSeededFromTheNewestChangeLogStamp) {
    struct Case {
        std::optional<std::string> newest;
        std::optional<HLCTimestamp> expectedAfter;  // none: a fresh clock
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"ffffffffffff-0005-other", HLCTimestamp{0xffffffffffff, 6, ""}},
        {"not a stamp", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, so earlier stamps cannot leak into it.
        TemporaryFolder folder;
        auto file = folder.path() / "clock.sqlite";
        {
            // The first wrapper writes the stamp and is closed, so the second one seeds its clock
            // on open.
            AppDatabase database(db::Pool::open(file), file, "Mac", FakeSystemInfo());
            database.writer().write([&](db::Connection& db) {
                if (c.newest) {
                    db::execute(db,
                                "INSERT INTO change_log (table_name, record_id, hlc, op) VALUES "
                                "('app', 'a', ?, 'upsert')",
                                *c.newest);
                }
            });
        }
        AppDatabase database(db::Pool::open(file), file, "Mac", FakeSystemInfo());
        std::int64_t before = HybridLogicalClock::systemMillis();
        HLCTimestamp stamp = database.clock().now();
        std::int64_t after = HybridLogicalClock::systemMillis();
        EXPECT_EQ(stamp.nodeID, database.localDevice().id);
        // A seeded clock continues from the stamp; a fresh one uses the system time with counter
        // 0.
        if (c.expectedAfter) {
            EXPECT_EQ(stamp.wallMillis, c.expectedAfter->wallMillis);
            EXPECT_EQ(stamp.counter, c.expectedAfter->counter);
        } else {
            EXPECT_GE(stamp.wallMillis, before);
            EXPECT_LE(stamp.wallMillis, after);
            EXPECT_EQ(stamp.counter, 0);
        }
    }
}

TEST(AppDatabase, AThrowingWriteBodyLeavesNoRecordAndNoChangeLogRow) {
    auto database = memoryDatabase();
    // The throw after two saves must roll back both records and their change-log rows.
    EXPECT_THROW(database->write([](SyncWriter& w) {
        w.save(segment("s1", "com.a", 0, 1));
        TrackedApp app;
        app.id = "com.a";
        app.name = "A";
        w.save(app);
        throw std::runtime_error("after two saves");
    }),
                 std::runtime_error);
    EXPECT_EQ(readOne<std::int64_t>(*database, "SELECT COUNT(*) FROM activity_segment"), 0);
    EXPECT_EQ(readOne<std::int64_t>(*database, "SELECT COUNT(*) FROM app"), 0);
    EXPECT_EQ(readOne<std::int64_t>(*database, "SELECT COUNT(*) FROM change_log"), 0);
}

TEST(AppDatabase, CompactionKeepsTheNewestEntryPerRecordUnlessASyncServerIsSetUp) {
    for (bool syncServer : {false, true}) {
        auto database = memoryDatabase();
        database->write([&](SyncWriter& w) {
            auto s = segment("s1", "com.a", 0, 1);
            // Three saves plus a delete of s1 and one save of s2 give 5 change-log entries.
            for (int i = 0; i < 3; ++i) s = w.save(s);
            w.deleteRecord(s);
            w.save(segment("s2", "com.a", 5, 1));
            if (syncServer) {
                // A sync_state row marks a sync server as set up, which must stop compaction.
                w.db.exec(
                    "INSERT INTO sync_state (server_id, server_url) VALUES ('x', 'https://x')");
            }
        });
        database->compactChangeLog();
        auto left = database->pool().read([](db::Connection& db) {
            return db::fetchAll<std::string>(
                db, "SELECT record_id || ' ' || op FROM change_log ORDER BY seq");
        });
        if (syncServer) {
            // With a server set up, all 5 entries stay. Without one, only the newest per record is
            // kept: s1's delete and s2's upsert.
            EXPECT_EQ(left.size(), 5u);
        } else {
            EXPECT_EQ(left, (std::vector<std::string>{"s1 delete", "s2 upsert"}));
        }
    }
}

TEST(AppDatabase, AFailingCheckpointIsLoggedAndTheCallReturns) {
    TemporaryFolder folder;
    auto file = folder.path() / "busy.sqlite";
    auto config = AppDatabase::configuration();
    // With no busy wait, the checkpoint fails at once while the reader holds its snapshot.
    config.busyTimeoutMs = 0;
    AppDatabase database(db::Pool::open(file, config), file, "Mac", FakeSystemInfo());
    database.write([](SyncWriter& w) { w.save(segment("s1", "com.a", 0, 1)); });

    std::ostringstream logged;
    auto logger = kelto::log("database");
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(logged);
    // Adds a sink capturing the "database" logger's output. It is removed after the checkpoint.
    logger->sinks().push_back(sink);

    // A reader holding a snapshot of the log keeps it from being truncated.
    std::promise<void> reading, done;
    // The reader signals once its read transaction is open, then holds it until done is set.
    auto reader = std::async(std::launch::async, [&] {
        database.pool().read([&](db::Connection& db) {
            db::fetchOne<std::int64_t>(db, "SELECT COUNT(*) FROM activity_segment");
            reading.set_value();
            done.get_future().wait();
        });
    });
    reading.get_future().wait();
    // Must log the failure and return rather than throw.
    database.truncateWAL();
    done.set_value();
    // Rethrows anything the reader threw and ensures it has finished before the second checkpoint.
    reader.get();
    logger->sinks().pop_back();

    EXPECT_NE(logged.str().find("Could not checkpoint the database: "), std::string::npos)
        << logged.str();
    EXPECT_NE(logged.str().find("error"), std::string::npos);
    database.truncateWAL();  // without the reader it succeeds
    EXPECT_EQ(fs::file_size(file.string() + "-wal"), 0u);
}

TEST(AppDatabase, ObservationSeesCommittedSaves) {
    auto database = memoryDatabase();
    Inbox inbox;
    std::vector<std::int64_t> counts;
    // The query runs again after each committed write, and its result is delivered on the inbox's
    // executor.
    auto observation = database->observe(
        [](db::Connection& db) {
            return *db::fetchOne<std::int64_t>(
                db, "SELECT COUNT(*) FROM activity_segment WHERE deleted = 0");
        },
        inbox.executor(), [&](const std::int64_t& n) { counts.push_back(n); });
    // The first value is the count before any write: 0.
    inbox.runUntil([&] { return counts.size() == 1; });
    auto saved =
        database->write([](SyncWriter& w) { return w.save(segment("s1", "com.a", 0, 1)); });
    inbox.runUntil([&] { return counts.size() == 2; });
    database->write([&](SyncWriter& w) { w.deleteRecord(saved); });
    inbox.runUntil([&] { return counts.size() == 3; });
    // 0 at the start, 1 after the save, 0 after the delete, because deleted rows are filtered out.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{0, 1, 0}));
}

}  // namespace
}  // namespace kelto
