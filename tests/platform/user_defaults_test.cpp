#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLockFile>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/fake/fake_user_defaults.h"
#include "platform/qt/preference_files.h"
#include "platform/qt/settings_user_defaults.h"
#include "support/file_contents.h"
#include "support/scoped_environment.h"

namespace kelto::platform {
namespace {

void makePipe(const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }

struct Coercion {
    DefaultsValue stored;
    std::optional<bool> asBool;
    std::optional<std::int64_t> asInteger;
    std::optional<double> asDouble;
    std::optional<std::string> asString;
};

const std::vector<Coercion>& coercions() {
    static const std::vector<Coercion> table = {
        {true, true, 1, 1.0, std::nullopt},
        {false, false, 0, 0.0, std::nullopt},
        {std::int64_t{0}, false, 0, 0.0, std::nullopt},
        {std::int64_t{-5}, true, -5, -5.0, std::nullopt},
        {1.9, true, 1, 1.9, std::nullopt},
        {-1.9, true, -1, -1.9, std::nullopt},
        {1e30, true, std::nullopt, 1e30, std::nullopt},
        {std::string("31"), true, 31, 31.0, "31"},
        {std::string(" +1.5 "), true, 1, 1.5, " +1.5 "},
        {std::string("0"), false, 0, 0.0, "0"},
        {std::string("abc"), std::nullopt, std::nullopt, std::nullopt, "abc"},
        {std::string("12abc"), std::nullopt, std::nullopt, std::nullopt, "12abc"},
        {std::string(""), std::nullopt, std::nullopt, std::nullopt, ""},
        {std::string("TRUE"), true, std::nullopt, std::nullopt, "TRUE"},
        {std::string("false"), false, std::nullopt, std::nullopt, "false"},
    };
    return table;
}

void expectReads(const UserDefaults& d, const Coercion& c, const std::string& where) {
    EXPECT_TRUE(d.contains("k")) << where;
    EXPECT_EQ(d.boolValue("k"), c.asBool) << where;
    EXPECT_EQ(d.integerValue("k"), c.asInteger) << where;
    EXPECT_EQ(d.doubleValue("k"), c.asDouble) << where;
    EXPECT_EQ(d.stringValue("k"), c.asString) << where;
}

TEST(UserDefaults, TypedReadsCoerceOneWayForEveryStoredType) {
    for (std::size_t i = 0; i < coercions().size(); ++i) {
        FakeUserDefaults d;
        d.set("k", coercions()[i].stored);
        expectReads(d, coercions()[i], "row " + std::to_string(i));
    }
}

TEST(UserDefaults, AbsentIsNeitherFalseNorZero) {
    FakeUserDefaults d;
    EXPECT_FALSE(d.contains("k"));
    EXPECT_EQ(d.boolValue("k"), std::nullopt);
    EXPECT_EQ(d.integerValue("k"), std::nullopt);
    EXPECT_EQ(d.doubleValue("k"), std::nullopt);
    d.set("k", false);
    EXPECT_EQ(d.boolValue("k"), false);
    d.remove("k");
    EXPECT_FALSE(d.contains("k"));
}

TEST(UserDefaults, NaNStaysNaN) {
    FakeUserDefaults d;
    d.set("k", std::nan(""));
    EXPECT_TRUE(std::isnan(*d.doubleValue("k")));
    EXPECT_EQ(d.integerValue("k"), std::nullopt);
}

class SettingsUserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath("kelto.ini"); }
};

// The INI file keeps text only: a fresh store over the same file must read every value the
// same way as the store that wrote it.
TEST_F(SettingsUserDefaultsTest, ReadsAgreeBeforeAndAfterReopening) {
    ASSERT_TRUE(dir.isValid());
    for (std::size_t i = 0; i < coercions().size(); ++i) {
        const auto& c = coercions()[i];
        // Text keeps its exact form only when it was written as text.
        bool writtenAsText = std::holds_alternative<std::string>(c.stored);
        {
            SettingsUserDefaults writer(file());
            writer.set("k", c.stored);
            expectReads(writer, c, "written, row " + std::to_string(i));
        }
        SettingsUserDefaults reader(file());
        EXPECT_EQ(reader.boolValue("k"), c.asBool) << i;
        EXPECT_EQ(reader.integerValue("k"), c.asInteger) << i;
        EXPECT_EQ(reader.doubleValue("k"), c.asDouble) << i;
        if (writtenAsText) {
            EXPECT_EQ(reader.stringValue("k"), c.asString) << i;
        }
    }
}

TEST_F(SettingsUserDefaultsTest, RemovedKeyIsAbsentForANewStore) {
    {
        SettingsUserDefaults d(file());
        d.set("menuBar.format", std::string("project"));
        d.set("tracking.idleMinutes", std::int64_t{7});
        d.remove("menuBar.format");
    }
    SettingsUserDefaults d(file());
    EXPECT_FALSE(d.contains("menuBar.format"));
    EXPECT_EQ(d.integerValue("tracking.idleMinutes"), 7);
}

mode_t modeOf(const QString& file) {
    struct stat status {};
    ::lstat(file.toStdString().c_str(), &status);
    return status.st_mode & 07777;
}

// The preferences are the owner's alone whatever the umask, in a new file, after each write, and
// in a file an earlier version left readable by everyone; a link there is not followed.
TEST_F(SettingsUserDefaultsTest, TheFileIsTheOwnersAlone) {
    ASSERT_TRUE(dir.isValid());
    const mode_t umask = ::umask(022);
    {
        SettingsUserDefaults d(dir.filePath("new/kelto.ini"));
        EXPECT_EQ(modeOf(dir.filePath("new")), 0700u);
        d.set("a", true);
        d.set("b", std::int64_t{2});
        EXPECT_EQ(modeOf(dir.filePath("new/kelto.ini")), 0600u);
    }
    std::ofstream(file().toStdString()) << "[General]\na=true\n";
    ::chmod(file().toStdString().c_str(), 0644);
    {
        SettingsUserDefaults d(file());
        EXPECT_EQ(modeOf(file()), 0600u);
        EXPECT_EQ(d.boolValue("a"), true);
        d.set("c", true);
        EXPECT_EQ(modeOf(file()), 0600u);
    }
    const QString elsewhere = dir.filePath("elsewhere");
    std::ofstream(elsewhere.toStdString()) << "[General]\n";
    ::chmod(elsewhere.toStdString().c_str(), 0644);
    const std::string link = dir.filePath("link.ini").toStdString();
    ASSERT_EQ(::symlink(elsewhere.toStdString().c_str(), link.c_str()), 0);
    { SettingsUserDefaults d(dir.filePath("link.ini")); }
    EXPECT_EQ(modeOf(elsewhere), 0644u);
    ::umask(umask);
}

// Whatever stands where the preferences are read and is no regular file (a pipe, a link to
// one, a folder) never holds the start up: it is moved aside untouched and the defaults are
// used, then written to a file of the program's own.
TEST_F(SettingsUserDefaultsTest, WhatIsNoFileWherePreferencesAreReadIsMovedAsideWithoutWaiting) {
    ASSERT_TRUE(dir.isValid());
    const std::string config = dir.filePath("config").toStdString();
    const testing::ScopedEnvironment configHome("XDG_CONFIG_HOME", config);
    const std::string program = config + "/Kelto/Kelto.conf";
    const std::string organisation = config + "/Kelto.conf";
    const std::string pipe = dir.filePath("pipe").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string at;
        std::function<void(const std::string&)> make;
        bool standard;
    };
    const Case cases[] = {
        {"a pipe at the program's file", program, makePipe, true},
        {"a link to a pipe at the organisation's file", organisation,
         [&](const std::string& at) { std::filesystem::create_symlink(pipe, at); }, true},
        {"a folder", program,
         [](const std::string& at) { std::filesystem::create_directories(at + "/inside"); }, true},
        {"a pipe at a chosen file", dir.filePath("chosen.ini").toStdString(), makePipe, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(config + "/Kelto");
        c.make(c.at);
        // Made, used and gone on a thread of its own, as Qt wants of its objects: the one that
        // waits must not be the test's.
        auto opened = std::async(std::launch::async, [&] {
            auto defaults = c.standard
                                ? std::make_unique<SettingsUserDefaults>()
                                : std::make_unique<SettingsUserDefaults>(QString::fromStdString(c.at));
            const bool had = defaults->contains("tracking.idleMinutes");
            defaults->set("tracking.idleMinutes", std::int64_t{7});
            return had;
        });
        // A safety net against the hang: a writer that comes and goes lets a waiting read end.
        if (opened.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "the start waited on " << c.at;
            for (const std::string& fifo : {c.at, pipe}) {
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        }
        EXPECT_FALSE(opened.get());
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(c.at + ".unreadable")));
        std::filesystem::remove_all(config);
        std::filesystem::remove(c.at + ".unreadable");
        std::filesystem::remove(c.at);
    }
}

// Writes go to the file in the order they were made, however many come at once.
TEST_F(SettingsUserDefaultsTest, ManyWritesReachTheFileInOrder) {
    {
        SettingsUserDefaults d(file());
        for (std::int64_t i = 0; i < 200; ++i) {
            d.set("count", i);
            d.set("gone" + std::to_string(i % 3), true);
            d.remove("gone" + std::to_string((i + 1) % 3));
        }
    }
    SettingsUserDefaults d(file());
    EXPECT_EQ(d.integerValue("count"), 199);
    // The last turns set 0, took 1, set 1 and took 2.
    EXPECT_EQ(d.boolValue("gone0"), true);
    EXPECT_EQ(d.boolValue("gone1"), true);
    EXPECT_FALSE(d.contains("gone2"));
}

// Qt's lock beside the preferences, held by another process that saves them: a write returns at
// once and reads back from memory, and reaches the file once the lock has gone.
TEST_F(SettingsUserDefaultsTest, AWriteNeverWaitsForTheLockBesideThePreferences) {
    ASSERT_TRUE(dir.isValid());
    SettingsUserDefaults d(file());
    const QString lock = file() + ".lock";
    QLockFile other(lock);
    ASSERT_TRUE(other.tryLock(0));
    auto written = std::async(std::launch::async, [&] {
        d.set("timeline.byApp", true);
        return d.boolValue("timeline.byApp");
    });
    // A safety net against the hang.
    if (written.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the write waited for the lock";
        other.unlock();
    }
    EXPECT_EQ(written.get(), true);
    EXPECT_FALSE(d.flush(std::chrono::steady_clock::now()));
    EXPECT_TRUE(QFileInfo::exists(lock)) << "the lock was taken from its holder";
    // Read as it stands: another store of this process would save the pending change itself.
    EXPECT_EQ(testing::fileContents(file().toStdString()).find("timeline.byApp"),
              std::string::npos);
    other.unlock();
    ASSERT_TRUE(d.flush(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
    EXPECT_EQ(SettingsUserDefaults(file()).boolValue("timeline.byApp"), true);
}

// A pipe, a folder or a link at the names of Qt's lock files never holds a save: it is moved
// aside, present at the start or come since the last save, and the value reaches the file.
TEST_F(SettingsUserDefaultsTest, WhatIsNoLockFileAtTheLockNamesIsMovedAside) {
    ASSERT_TRUE(dir.isValid());
    const std::string ini = file().toStdString();
    const std::string pipe = dir.filePath("pipe").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string at;
        std::function<void(const std::string&)> make;
        // Whether a stale lock of Qt's is left too, which Qt clears under the second name.
        bool staleLock;
    };
    const auto makeFolder = [](const std::string& at) {
        std::filesystem::create_directories(at + "/inside");
    };
    const Case cases[] = {
        {"a pipe at the lock", ini + ".lock", makePipe, false},
        {"a folder at the lock", ini + ".lock", makeFolder, false},
        {"a link to a pipe at the lock", ini + ".lock",
         [&](const std::string& at) { std::filesystem::create_symlink(pipe, at); }, false},
        {"a pipe where a stale lock is cleared", ini + ".lock.rmlock", makePipe, true},
    };
    for (const bool atStart : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (atStart ? " at the start" : " since a save"));
            std::filesystem::remove(ini);
            std::optional<SettingsUserDefaults> d;
            if (!atStart) {
                d.emplace(file());
                d->set("before", true);
                ASSERT_TRUE(d->flush(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
            }
            if (c.staleLock) std::ofstream(ini + ".lock") << "999999999\nkelto\n\n";
            c.make(c.at);
            if (atStart) d.emplace(file());
            d->set("timeline.byApp", true);
            EXPECT_EQ(d->boolValue("timeline.byApp"), true);
            // A safety net against the hang: a writer that comes and goes lets a waiting read
            // end, and a lock that can be removed lets Qt's retries end.
            if (!d->flush(std::chrono::steady_clock::now() + std::chrono::seconds(30))) {
                ADD_FAILURE() << "the save waited on " << c.at;
                for (const std::string& fifo : {c.at, pipe}) {
                    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) ::close(fd);
                }
                std::filesystem::remove_all(c.at);
                std::filesystem::remove(ini + ".lock");
                d->flush(std::chrono::steady_clock::now() + std::chrono::seconds(60));
            }
            d.reset();
            EXPECT_EQ(SettingsUserDefaults(file()).boolValue("timeline.byApp"), true);
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(c.at + ".unreadable")));
            for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString())) {
                if (entry.path() != pipe) std::filesystem::remove_all(entry.path());
            }
        }
    }
}

// A file far larger than any preferences is set aside at the start, which goes on with the
// defaults; the user's ordinary file stays whole.
TEST_F(SettingsUserDefaultsTest, PreferencesFarLargerThanAnyAreMovedAsideAtTheStart) {
    ASSERT_TRUE(dir.isValid());
    const std::string ini = file().toStdString();
    {
        std::ofstream out(ini);
        out << "[General]\ntracking.idleMinutes=9\nnotes=";
        out << std::string(kLargestPreferences, 'x') << "\n";
    }
    {
        SettingsUserDefaults d(file());
        EXPECT_FALSE(d.contains("tracking.idleMinutes"));
        d.set("tracking.idleMinutes", std::int64_t{7});
    }
    EXPECT_TRUE(std::filesystem::exists(ini + ".too-large"));
    EXPECT_EQ(SettingsUserDefaults(file()).integerValue("tracking.idleMinutes"), 7);
    // A large file of the user's own, as long as any this program would write and more.
    {
        std::ofstream out(ini);
        out << "[General]\ntracking.idleMinutes=9\nnotes=" << std::string(64 * 1024, 'x')
            << "\n";
    }
    EXPECT_EQ(SettingsUserDefaults(file()).integerValue("tracking.idleMinutes"), 9);
    EXPECT_FALSE(std::filesystem::exists(ini + ".too-large.1"));
}

TEST_F(SettingsUserDefaultsTest, EveryWriteNotifies) {
    std::unique_ptr<UserDefaults> stores[] = {std::make_unique<SettingsUserDefaults>(file()),
                                              std::make_unique<FakeUserDefaults>()};
    for (auto& d : stores) {
        QStringList changes;
        QObject::connect(d.get(), &UserDefaults::changed,
                         [&](const QString& key) { changes << key; });
        d->set("a", true);
        d->set("a", true);  // unchanged value: still a write
        d->remove("a");
        d->remove("missing");
        EXPECT_EQ(changes, QStringList({"a", "a", "a", "missing"}));
    }
}

}  // namespace
}  // namespace kelto::platform
