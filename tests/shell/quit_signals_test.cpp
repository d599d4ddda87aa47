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

// Says the program is ready and holds its thread on a pipe nobody writes to, as a window's
// thread held by a file: it never comes back to its event loop.
void holdThisThread(const fs::path& folder) {
    std::ofstream(folder / "ready") << "ready";
    const fs::path pipe = folder / "never";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ::open(pipe.c_str(), O_RDONLY);
    ADD_FAILURE() << "the thread was let go";
}

// The programs the tests end, each run by one of them alone.
class QuitSignalsChild : public testing::EngineTest {};

// It records one segment on its database, saved once 5 s in and open for 20 s.
TEST_F(QuitSignalsChild, RecordsThenHoldsItsThread) {
    const char* folder = std::getenv(kChildFolder);
    if (!folder) GTEST_SKIP() << "the child of QuitSignals.AProgramWhoseThreadIsHeld…";
    engine.reset();
    database = databaseIn(folder);
    makeEngine();
    QuitSignals quitSignals;
    quitSignals.setLastWords(engine->lastWords());
    for (double at = 0; at <= 20; at += 5) passAt(at);
    holdThisThread(folder);
}

// Its last words work on for a second past their deadline, as on a busy machine, then leave
// a file.
TEST_F(QuitSignalsChild, SaysItsLastWordsPastTheirDeadline) {
    const char* folder = std::getenv(kChildFolder);
    if (!folder) GTEST_SKIP() << "the child of QuitSignals.LastWordsAtWork…";
    QuitSignals quitSignals(nullptr, std::chrono::milliseconds(0));
    quitSignals.setLastWords([said = fs::path(folder) / "said"](auto deadline) {
        while (std::chrono::steady_clock::now() < deadline + std::chrono::seconds(1)) {
        }
        std::ofstream(said) << "said";
    });
    holdThisThread(folder);
}

// Starts the child program the filter names, on the folder; its output goes to `output`.
testing::ChildProgram childOn(const std::string& filter, const fs::path& folder,
                              const std::string& output) {
    return testing::ChildProgram(
        {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=QuitSignalsChild." + filter},
        testing::environmentWith({std::string(kChildFolder) + "=" + folder.string()}), output);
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
        auto child = childOn("RecordsThenHoldsItsThread", folder, output);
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

// Last words that work past their deadline (what they keep in a file waits its turn for a core
// or the disk) are waited for: the program ends once they are said.
TEST(QuitSignals, LastWordsAtWorkPastTheirDeadlineAreWaitedFor) {
    QTemporaryDir home;
    const fs::path folder = home.path().toStdString();
    const std::string output = (folder / "output").string();
    auto child = childOn("SaysItsLastWordsPastTheirDeadline", folder, output);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(testing::waitUntil([&] { return fs::exists(folder / "ready"); }))
        << testing::fileContents(output);
    ASSERT_TRUE(child.signal(SIGTERM));
    EXPECT_EQ(child.exitCode(std::chrono::seconds(60)), 128 + SIGTERM)
        << testing::fileContents(output);
    EXPECT_TRUE(fs::exists(folder / "said")) << testing::fileContents(output);
}

}  // namespace
}  // namespace kelto
