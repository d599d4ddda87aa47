#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/fake/fake_system_info.h"
#include "shell/quit_signals.h"
#include "support/child_program.h"
#include "support/file_contents.h"
#include "tracking/engine_fixture.h"
#include "tracking/recording_support.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

// Where the child process of the test below keeps its database; set by the test for it alone.
constexpr const char* kChildFolder = "KELTO_QUIT_TEST_FOLDER";

std::unique_ptr<AppDatabase> databaseIn(const fs::path& folder) {
    const fs::path file = folder / "kelto.sqlite";
    return std::make_unique<AppDatabase>(db::Pool::open(file, AppDatabase::configuration()), file,
                                         "Test", platform::FakeSystemInfo());
}

// The program the test ends: it records one segment on its database, saved once 5 s in and
// open for 20 s, says it is ready, and holds its thread on a pipe nobody writes to, as a
// window's thread held by a file. It never comes back to its event loop.
class QuitSignalsChild : public testing::EngineTest {};

TEST_F(QuitSignalsChild, RecordsThenHoldsItsThread) {
    const char* folder = std::getenv(kChildFolder);
    if (!folder) GTEST_SKIP() << "the child of QuitSignals.AProgramWhoseThreadIsHeld…";
    engine.reset();
    database = databaseIn(folder);
    makeEngine();
    QuitSignals quitSignals;
    quitSignals.setLastWords(engine->lastWords());
    for (double at = 0; at <= 20; at += 5) passAt(at);
    std::ofstream(fs::path(folder) / "ready") << "ready";
    const fs::path pipe = fs::path(folder) / "never";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ::open(pipe.c_str(), O_RDONLY);
    ADD_FAILURE() << "the thread was let go";
}

// Ended with SIGTERM while its thread is held, the program ends within the watchdog's time all
// the same, and the open segment is saved: by the recorder at once, or, the database being
// locked by another program, kept in the journal and saved by the next start.
TEST(QuitSignals, AProgramWhoseThreadIsHeldEndsAndKeepsItsOpenSegment) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "the database locked elsewhere" : "the database free");
        QTemporaryDir home;
        const fs::path folder = home.path().toStdString();
        const std::string output = (folder / "output").string();
        testing::ChildProgram child(
            {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=QuitSignalsChild.*"},
            testing::environmentWith({std::string(kChildFolder) + "=" + folder.string()}),
            output);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(testing::waitUntil([&] { return fs::exists(folder / "ready"); }))
            << testing::fileContents(output);
        std::optional<SQLite::Database> other;
        if (locked) {
            other.emplace((folder / "kelto.sqlite").string(), SQLite::OPEN_READWRITE);
            other->exec("BEGIN EXCLUSIVE");
        }
        ASSERT_TRUE(child.signal(SIGTERM));
        // A safety net against the hang; the watchdog ends it within seconds.
        EXPECT_EQ(child.exitCode(std::chrono::seconds(60)), 128 + SIGTERM)
            << testing::fileContents(output);
        if (other) other->exec("COMMIT");
        other.reset();
        EXPECT_EQ(fs::exists(folder / "kelto.sqlite.unsaved"), locked);

        auto database = databaseIn(folder);
        RecordingWriter next(*database, [](const RecordingWriter::Report&) {}, {});
        ASSERT_TRUE(next.waitUntilIdle(std::chrono::seconds(60)));
        const auto stored = testing::storedSegments(*database);
        ASSERT_EQ(stored.size(), 1u) << testing::fileContents(output);
        EXPECT_EQ(secondsBetween(testing::kBase, stored[0].startedAt), 0);
        EXPECT_EQ(secondsBetween(testing::kBase, stored[0].endedAt), 20)
            << testing::fileContents(output);
    }
}

}  // namespace
}  // namespace kelto
