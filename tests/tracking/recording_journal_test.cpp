#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>

#include "core/project.h"
#include "recording_support.h"
#include "storage/data_maintenance.h"
#include "support/file_contents.h"
#include "tracking/recording_journal.h"
#include "tracking/recording_writer.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;
using testing::segment;
using testing::storedApps;
using testing::storedSegments;

// 2024-03-05 09:00:00 UTC.
constexpr double kNine = 1709629200.0;

// A database file in a folder of its own; a lock held elsewhere is given up on after 50 ms.
class JournalTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    const fs::path file = folder.path() / "kelto.sqlite";
    const RecordingJournal journal{RecordingJournal::besideDatabase(file)};
    const Date now = dateFromSecondsSince1970(kNine + 600);

    std::unique_ptr<AppDatabase> open() const { return open(file); }
    static std::unique_ptr<AppDatabase> open(const fs::path& at) {
        auto configuration = AppDatabase::configuration();
        configuration.busyTimeoutMs = 50;
        return std::make_unique<AppDatabase>(db::Pool::open(at, configuration), at, "Mac",
                                             platform::FakeSystemInfo());
    }
    // (id, seconds) of the stored segments.
    static std::vector<std::pair<std::string, double>> spans(AppDatabase& database) {
        std::vector<std::pair<std::string, double>> out;
        for (const auto& s : storedSegments(database)) out.emplace_back(s.id, s.duration());
        return out;
    }
    using Spans = std::vector<std::pair<std::string, double>>;
};

TEST_F(JournalTest, ItsNameIsApartFromSQLitesOwnFiles) {
    EXPECT_EQ(journal.file().filename(), "kelto.sqlite.unsaved");
}

// Kept twice (the second time with a later copy of one segment), saved once, and saving the
// same file again stores nothing twice.
TEST_F(JournalTest, WhatIsKeptIsSavedAtTheNextStartAndOnlyOnce) {
    journal.keep({segment("s1", "com.a", kNine, 60)}, {{"com.a", "Alpha"}}, now);
    journal.keep({segment("s1", "com.a", kNine, 90), segment("s2", "com.b", kNine + 90, 30)},
                 {{"com.b", "Beta"}}, now);
    const std::string kept = testing::fileContents(journal.file());
    EXPECT_FALSE(fs::exists(fs::path(journal.file()) += ".tmp"));

    auto database = open();
    EXPECT_TRUE(journal.replay(*database));
    EXPECT_FALSE(journal.exists());
    EXPECT_EQ(spans(*database), (Spans{{"s1", 90}, {"s2", 30}}));
    auto apps = storedApps(*database);
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].name, "Alpha");
    EXPECT_EQ(apps[1].name, "Beta");
    EXPECT_EQ(apps[0].lastSeen, now);

    std::ofstream(journal.file()) << kept;
    EXPECT_TRUE(journal.replay(*database));
    EXPECT_EQ(spans(*database), (Spans{{"s1", 90}, {"s2", 30}}));
    EXPECT_TRUE(journal.replay(*database));  // no file: nothing to do
}

// The project chosen for a kept segment was deleted before the next start: the rules decide.
TEST_F(JournalTest, AChoiceOfAProjectDeletedSinceIsNotReplayed) {
    auto database = open();
    Project project;
    project.id = "gone";
    project.name = "Gone";
    project.colorHex = "#112233";
    database->write([&](SyncWriter& w) { w.save(project); });
    auto kept = segment("s1", "com.a", kNine, 60);
    kept.manualProjectID = "gone";
    kept.manualHLC = "stamp";
    journal.keep({kept}, {}, now);
    database->write([&](SyncWriter& w) { w.deleteRecord(project); });
    database->reloadRules();

    EXPECT_TRUE(journal.replay(*database));
    auto stored = storedSegments(*database);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].manualProjectID, std::nullopt);
    EXPECT_EQ(stored[0].manualHLC, std::nullopt);
    EXPECT_EQ(stored[0].projectID, std::nullopt);
}

TEST_F(JournalTest, ADatabaseStillLockedKeepsTheJournalForTheNextTime) {
    auto database = open();
    journal.keep({segment("s1", "com.a", kNine, 60)}, {}, now);
    SQLite::Database other(file.string(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    testing::LogCapture log("tracking");
    EXPECT_FALSE(journal.replay(*database));
    EXPECT_TRUE(journal.exists());
    EXPECT_EQ(log.occurrences("[error] Could not save the activity kept from the last run"), 1)
        << log.text();
    other.exec("COMMIT");

    EXPECT_TRUE(journal.replay(*database));
    EXPECT_FALSE(journal.exists());
    EXPECT_EQ(spans(*database), (Spans{{"s1", 60}}));
}

// What this version cannot read is passed over and kept: an entry stays in the file, a whole
// file that is no journal stays where it is until the next keep moves it aside.
TEST_F(JournalTest, WhatCannotBeReadIsKept) {
    auto database = open();
    journal.keep({segment("s1", "com.a", kNine, 60)}, {}, now);
    std::string text = testing::fileContents(journal.file());
    const std::string strange = R"({"id":7})";
    text.insert(text.find("[") + 1, strange + ",");
    std::ofstream(journal.file()) << text;

    EXPECT_TRUE(journal.replay(*database));
    EXPECT_EQ(spans(*database), (Spans{{"s1", 60}}));
    ASSERT_TRUE(journal.exists());
    EXPECT_NE(testing::fileContents(journal.file()).find(strange), std::string::npos);

    std::ofstream(journal.file()) << "not a journal";
    EXPECT_FALSE(journal.replay(*database));
    EXPECT_EQ(testing::fileContents(journal.file()), "not a journal");
    journal.keep({segment("s2", "com.a", kNine + 60, 10)}, {}, now);
    EXPECT_EQ(testing::fileContents(fs::path(journal.file()) += ".unreadable"), "not a journal");
    EXPECT_TRUE(journal.replay(*database));
    EXPECT_EQ(spans(*database), (Spans{{"s1", 60}, {"s2", 10}}));

    // A second one set aside replaces none of the first.
    std::ofstream(journal.file()) << "not a journal either";
    journal.keep({segment("s3", "com.a", kNine + 70, 10)}, {}, now);
    EXPECT_EQ(testing::fileContents(fs::path(journal.file()) += ".unreadable"), "not a journal");
    EXPECT_EQ(testing::fileContents(fs::path(journal.file()) += ".unreadable.1"),
              "not a journal either");
}

// Whatever stands where the journal or its temporary file goes (a link to a file elsewhere, a
// pipe, a folder) is never written through nor waited on: the writer starts and saves, the
// journal is kept in a file of its own, and nothing standing there before is lost.
TEST_F(JournalTest, WhatStandsWhereTheJournalGoesIsNeverFollowedNorWaitedOn) {
    enum class Thing { link, pipe, folder };
    struct Case {
        const char* name;
        bool temporary;  // at the temporary file's name, else at the journal's
        Thing thing;
    };
    const Case cases[] = {
        {"link as the temporary file", true, Thing::link},
        {"pipe as the temporary file", true, Thing::pipe},
        {"folder as the temporary file", true, Thing::folder},
        {"link as the journal", false, Thing::link},
        {"pipe as the journal", false, Thing::pipe},
        {"folder as the journal", false, Thing::folder},
    };
    auto database = open();
    const fs::path elsewhere = folder.path() / "elsewhere";
    const std::string precious = R"({"segments":[{"id":"x"}]})";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(journal.file());
        fs::remove_all(fs::path(journal.file()) += ".tmp");
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            if (entry.path().filename().string().starts_with("kelto.sqlite.unsaved.unreadable")) {
                fs::remove_all(entry.path());
            }
        }
        std::ofstream(elsewhere) << precious;
        const fs::path at = c.temporary ? fs::path(journal.file()) += ".tmp" : journal.file();
        switch (c.thing) {
            case Thing::link: fs::create_symlink(elsewhere, at); break;
            case Thing::pipe: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
            case Thing::folder: fs::create_directory(at); break;
        }
        const std::string id = "s" + std::to_string(++n);
        {
            // Its start replays what stands there and sets room aside; its end keeps in the
            // journal what the lock kept it from saving.
            RecordingWriter writer(*database, [](const RecordingWriter::Report&) {}, {});
            ASSERT_TRUE(writer.waitUntilIdle(std::chrono::seconds(60)));
            SQLite::Database other(file.string(), SQLite::OPEN_READWRITE);
            other.exec("BEGIN EXCLUSIVE");
            writer.record({segment(id, "com.a", kNine + n * 100, 10)}, {}, now);
            writer.finish(RecordingWriter::Clock::now() + std::chrono::milliseconds(100));
            other.exec("COMMIT");
        }
        EXPECT_EQ(testing::fileContents(elsewhere), precious);
        EXPECT_EQ(fs::file_size(elsewhere), precious.size());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(journal.file())));
        if (!c.temporary) {
            const auto aside = fs::path(journal.file()) += ".unreadable";
            EXPECT_EQ(fs::symlink_status(aside).type(),
                      c.thing == Thing::link   ? fs::file_type::symlink
                      : c.thing == Thing::pipe ? fs::file_type::fifo
                                               : fs::file_type::directory);
        }
        EXPECT_TRUE(journal.replay(*database));
        EXPECT_EQ(spans(*database).back(), (std::pair<std::string, double>{id, 10}));
    }
}

// The writer as the program quits under another program's lock: what it cannot save by the
// deadline goes to the journal, and the next writer on the database saves it as it is made.
TEST_F(JournalTest, WhatTheWriterCannotSaveByItsDeadlineIsSavedByTheNextOne) {
    auto database = open();
    SQLite::Database other(file.string(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    {
        RecordingWriter writer(*database, [](const RecordingWriter::Report&) {}, {});
        writer.record({segment("s1", "com.a", kNine, 60)}, {{"com.a", "Alpha"}}, now);
        writer.record({segment("s1", "com.a", kNine, 72), segment("s2", "com.b", kNine + 72, 5)},
                      {}, now);
        writer.finish(RecordingWriter::Clock::now() + std::chrono::milliseconds(200));
    }
    other.exec("COMMIT");
    EXPECT_TRUE(journal.exists());
    EXPECT_TRUE(storedSegments(*database).empty());

    RecordingWriter next(*database, [](const RecordingWriter::Report&) {}, {});
    ASSERT_TRUE(next.waitUntilIdle(std::chrono::seconds(60)));
    EXPECT_FALSE(journal.exists());
    EXPECT_EQ(spans(*database), (Spans{{"s1", 72}, {"s2", 5}}));
    EXPECT_EQ(storedApps(*database).at(0).name, "Alpha");
}

// A program ended from another thread under another program's lock: what the writer could not
// save is in the journal when the stop returns, however long the writer works on it (on a busy
// machine it waits its turn for a core or the disk); a writer asleep on something held
// elsewhere is given up on.
TEST_F(JournalTest, AStopWaitsForWhatIsLeftWhileTheWriterWorksOnIt) {
    for (const bool atWork : {true, false}) {
        SCOPED_TRACE(atWork ? "at work" : "asleep");
        testing::TemporaryFolder own;
        const fs::path at = own.path() / "kelto.sqlite";
        const RecordingJournal kept{RecordingJournal::besideDatabase(at)};
        auto database = open(at);
        SQLite::Database other(at.string(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");
        std::mutex mutex;
        std::condition_variable changed;
        bool failed = false;
        bool released = false;
        // After its first failed save the writer works, or sleeps until released, for longer
        // than a stop ever waited for a writer at rest.
        auto report = [&, first = true](const RecordingWriter::Report& report) mutable {
            if (report.saved || !std::exchange(first, false)) return;
            std::unique_lock lock(mutex);
            failed = true;
            changed.notify_all();
            if (atWork) {
                lock.unlock();
                const auto until = RecordingWriter::Clock::now() + std::chrono::seconds(1);
                while (RecordingWriter::Clock::now() < until) {
                }
            } else {
                changed.wait(lock, [&] { return released; });
            }
        };
        {
            RecordingWriter writer(*database, report, {});
            writer.record({segment("s1", "com.a", kNine, 60)}, {{"com.a", "Alpha"}}, now);
            {
                std::unique_lock lock(mutex);
                ASSERT_TRUE(
                    changed.wait_for(lock, std::chrono::seconds(60), [&] { return failed; }));
            }
            EXPECT_EQ(writer.stop(RecordingWriter::Clock::now()), atWork);
            EXPECT_EQ(kept.exists(), atWork);
            {
                std::lock_guard lock(mutex);
                released = true;
            }
            changed.notify_all();
        }
        other.exec("COMMIT");
        ASSERT_TRUE(kept.replay(*database));
        EXPECT_EQ(spans(*database), (Spans{{"s1", 60}}));
    }
}

// An erasure takes what the journal holds of its scope: one kept at a start that could not
// save it is gone by the next start, while what was recorded after the user asked is saved.
TEST_F(JournalTest, AnErasureTakesTheJournalWithIt) {
    struct Case {
        const char* name;
        std::optional<DateInterval> interval;
        std::optional<DayRange> days;
        Spans saved;
    };
    const std::vector<Case> cases{{"everything", std::nullopt, std::nullopt, {{"new", 10}, {"stepped back", 5}}},
                                  {"its day",
                                   DateInterval{dateFromSecondsSince1970(kNine - 32400),
                                                dateFromSecondsSince1970(kNine + 54000)},
                                   DayRange{"2024-03-05", "2024-03-05"},
                                   {{"new", 10}, {"other day", 30}, {"stepped back", 5}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.path());
        fs::create_directories(folder.path());
        journal.keep({segment("kept", "com.a", kNine, 81),
                      segment("other day", "com.a", kNine + 2 * 86400, 30)},
                     {{"com.a", "Alpha"}}, now);
        auto database = open();
        {
            SQLite::Database other(file.string(), SQLite::OPEN_READWRITE);
            other.exec("BEGIN EXCLUSIVE");
            RecordingWriter writer(*database, [](const RecordingWriter::Report&) {}, {});
            ASSERT_TRUE(writer.waitUntilIdle(std::chrono::seconds(60)));
            other.exec("COMMIT");
            ASSERT_TRUE(journal.exists());
            EXPECT_EQ(DataMaintenance(*database).erase(
                          {.interval = c.interval, .days = c.days, .before = now}),
                      (DataMaintenance::Erased{0, true}));
            // Recorded once it finished, one of them after the clock went back into its time.
            writer.record({segment("new", "com.a", kNine + 700, 10),
                           segment("stepped back", "com.a", kNine + 500, 5)},
                          {}, now);
            writer.finish(RecordingWriter::Clock::now() + std::chrono::seconds(5));
        }
        EXPECT_EQ(spans(*database), (Spans{{"new", 10}, {"stepped back", 5}}));
        database = open();
        RecordingWriter next(*database, [](const RecordingWriter::Report&) {}, {});
        ASSERT_TRUE(next.waitUntilIdle(std::chrono::seconds(60)));
        EXPECT_FALSE(journal.exists());
        EXPECT_EQ(spans(*database), c.saved);
    }
}

// What the writer still holds when an erasure is asked goes with it, and so does the segment
// the engine held open then: neither is saved later as a row the erasure would take for new,
// nor kept in the journal at a quit that cannot save. What is recorded after the ask stays,
// also where the clock went back before it.
TEST_F(JournalTest, WhatIsUnsavedWhenAnErasureIsAskedGoesWithIt) {
    auto database = open();
    RecordingWriter::Configuration configuration;
    configuration.retryInterval = std::chrono::hours(1);
    {
        RecordingWriter writer(
            *database, [](const RecordingWriter::Report&) {}, configuration);
        SQLite::Database other(file.string(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");
        writer.record({segment("before", "com.a", kNine, 60)}, {}, now);
        ASSERT_TRUE(writer.waitUntilIdle(std::chrono::seconds(30)));
        other.exec("COMMIT");
        // Asked, and cut short by the quit that follows.
        std::stop_source quit;
        quit.request_stop();
        EXPECT_FALSE(DataMaintenance(*database, quit.get_token())
                         .erase({.interval = std::nullopt,
                                 .days = std::nullopt,
                                 .before = now,
                                 .held = database->deletedSegments().held("before 2")})
                         .finished);

        // Recorded after the clock went back an hour.
        writer.record({segment("after", "com.a", kNine - 3600, 10)}, {}, now);
        ASSERT_TRUE(writer.waitUntilIdle(std::chrono::seconds(30)));
        EXPECT_EQ(spans(*database), (Spans{{"after", 10}}));

        other.exec("BEGIN EXCLUSIVE");
        writer.record({segment("before 2", "com.a", kNine + 100, 60),
                       segment("after 2", "com.a", kNine + 110, 10)},
                      {}, now);
        writer.finish(RecordingWriter::Clock::now() + std::chrono::milliseconds(200));
        other.exec("COMMIT");
    }
    ASSERT_TRUE(journal.exists());
    const std::string kept = testing::fileContents(journal.file());
    EXPECT_NE(kept.find("\"after 2\""), std::string::npos) << kept;
    EXPECT_EQ(kept.find("\"before"), std::string::npos) << kept;
}

// The database's files deleted while a journal remains: the new database does not take the
// journal's activity; the journal is set aside, and one kept for this database is saved.
TEST_F(JournalTest, AJournalKeptForAnotherDatabaseIsSetAsideNotSaved) {
    auto database = open();
    {
        SQLite::Database other(file.string(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");
        RecordingWriter writer(*database, [](const RecordingWriter::Report&) {}, {});
        writer.record({segment("s1", "com.a", kNine, 60)}, {}, now);
        writer.finish(RecordingWriter::Clock::now() + std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(journal.exists());
    database.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fs::path(file) += suffix);
    database = open();

    testing::LogCapture log("tracking");
    {
        RecordingWriter writer(*database, [](const RecordingWriter::Report&) {}, {});
        ASSERT_TRUE(writer.waitUntilIdle(std::chrono::seconds(60)));
    }
    EXPECT_TRUE(spans(*database).empty());
    EXPECT_FALSE(journal.exists());
    EXPECT_NE(testing::fileContents(fs::path(journal.file()) += ".other-database").find("\"s1\""),
              std::string::npos);
    EXPECT_EQ(log.occurrences("was kept for another database"), 1) << log.text();

    const RecordingJournal ours(journal.file(), database->localDevice().id);
    ours.keep({segment("s2", "com.a", kNine + 60, 10)}, {}, now);
    EXPECT_TRUE(journal.replay(*database));
    EXPECT_EQ(spans(*database), (Spans{{"s2", 10}}));
}

// Where every name to set a journal aside is taken, the one kept for another database still
// goes aside under one more, and what the quit could not save is kept.
TEST_F(JournalTest, WithEveryNameAsideTakenWhatAQuitCannotSaveIsStillKept) {
    const RecordingJournal other(journal.file(), "another database");
    other.keep({segment("theirs", "com.a", kNine, 60)}, {}, now);
    std::ofstream(fs::path(journal.file()) += ".other-database");
    for (int n = 1; n < 1000; ++n) {
        std::ofstream(fs::path(journal.file()) += ".other-database." + std::to_string(n));
    }
    const RecordingJournal ours(journal.file(), "this database");
    ASSERT_NO_THROW(ours.keep({segment("ours", "com.a", kNine + 60, 10)}, {}, now));
    const auto kept = testing::fileContents(journal.file());
    EXPECT_NE(kept.find("\"ours\""), std::string::npos);
    EXPECT_EQ(kept.find("\"theirs\""), std::string::npos);
    int holdingTheirs = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        if (testing::fileContents(entry.path()).find("\"theirs\"") != std::string::npos) {
            ++holdingTheirs;
        }
    }
    EXPECT_EQ(holdingTheirs, 1);
}

// A disk that fills up while the program runs: the room set aside at the start takes the
// journal at the end.
TEST(RecordingJournalOnAFullDisk, WhatTheWriterCannotSaveIsKeptForTheNextStart) {
    testing::TemporaryFolder folder;
    testing::SmallDisk disk(folder.path());
    if (!disk.problem().empty()) GTEST_SKIP() << disk.problem();
    const auto file = disk.path() / "kelto.sqlite";
    AppDatabase database(db::Pool::open(file, AppDatabase::configuration()), file, "Mac",
                         platform::FakeSystemInfo());
    const RecordingJournal journal(RecordingJournal::besideDatabase(file));
    const Date now = dateFromSecondsSince1970(kNine + 600);
    std::vector<ActivitySegment> segments;
    for (int i = 0; i < 20; ++i) {
        segments.push_back(segment("s" + std::to_string(10 + i), "com.a", kNine + 10 * i, 10));
        segments.back().windowTitle = std::string(2000, 't');  // every save needs fresh pages
    }
    // With the log empty, any save needs room the disk no longer has.
    database.truncateWAL();
    {
        RecordingWriter writer(database, [](const RecordingWriter::Report&) {}, {});
        // Its room is set aside as its first work.
        ASSERT_TRUE(writer.waitUntilIdle(std::chrono::seconds(60)));
        disk.fill();
        writer.record(segments, {}, now);
        writer.finish(RecordingWriter::Clock::now() + std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(journal.exists());
    EXPECT_EQ(testing::rowCount(database, "activity_segment"), 0);

    disk.free();
    RecordingWriter next(database, [](const RecordingWriter::Report&) {}, {});
    ASSERT_TRUE(next.waitUntilIdle(std::chrono::seconds(60)));
    EXPECT_FALSE(journal.exists());
    EXPECT_EQ(testing::rowCount(database, "activity_segment"), 20);
}

}  // namespace
}  // namespace kelto
