#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/x11_test_desktop.h"
#include "platform/xvfb_server.h"
#include "support/child_program.h"

namespace kelto {
namespace {

using namespace std::chrono_literals;

// The program, started with its own environment; its output goes to a file.
class Program : public testing::ChildProgram {
public:
    Program(const std::vector<std::string>& environment, const std::string& outputFile)
        : ChildProgram({KELTO_PROGRAM}, environment, outputFile) {}
};

std::string contents(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A home of its own under `root` whose settings sample every second and keep segments from one
// second on; the environment to start the program in.
std::vector<std::string> sampleEverySecond(const std::string& root, const std::string& display) {
    std::filesystem::create_directories(root + "/config/Kelto");
    std::ofstream(root + "/config/Kelto/Kelto.conf")
        << "[General]\ntracking.samplingInterval=1\ntracking.minimumSegmentSeconds=1\n";
    return {"HOME=" + root, "DISPLAY=" + display, "XDG_DATA_HOME=" + root + "/data",
            "XDG_CONFIG_HOME=" + root + "/config", "XDG_RUNTIME_DIR=" + root,
            // No bus of its own for the desktop's services.
            "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"};
}

// The end of the only segment in the database; none until there is one.
std::optional<double> segmentEnd(const std::string& database) {
    try {
        SQLite::Database db(database, SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "SELECT ended_at FROM activity_segment WHERE deleted = 0");
        if (!query.executeStep()) return std::nullopt;
        return query.getColumn(0).getDouble();
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
}

TEST(KeltoProgram, WithoutADisplayItSaysWhyAndFails) {
    QTemporaryDir home;
    auto errors = home.filePath("errors").toStdString();
    Program kelto({"HOME=" + home.path().toStdString()}, errors);
    ASSERT_TRUE(kelto.started());
    EXPECT_EQ(kelto.exitCode(), 1);
    EXPECT_NE(contents(errors).find("DISPLAY is not set"), std::string::npos) << contents(errors);
}

// The start script says there is no display before it installs or builds anything.
TEST(KeltoProgram, TheStartScriptNeedsADisplayBeforeItBuilds) {
    QTemporaryDir copy;
    const std::filesystem::path root = copy.path().toStdString();
    std::filesystem::create_directories(root / "scripts");
    std::filesystem::copy_file(std::filesystem::path(KELTO_SOURCE_DIR) / "scripts/run",
                               root / "scripts/run");
    // Stand-ins for the steps that would take minutes: each only notes that it ran.
    for (const char* step : {"scripts/install-deps", "cmake"}) {
        std::ofstream(root / step) << "#!/bin/sh\ntouch \"" << (root / "ran").string() << "\"\n";
        std::filesystem::permissions(root / step, std::filesystem::perms::owner_all);
    }
    const std::string output = (root / "output").string();
    const std::string path = "PATH=" + root.string() + ":/usr/bin:/bin";
    for (const auto& display : {std::vector<std::string>{path},
                                std::vector<std::string>{path, "DISPLAY=", "WAYLAND_DISPLAY="}}) {
        testing::ChildProgram run({(root / "scripts/run").string()}, display, output);
        ASSERT_TRUE(run.started());
        EXPECT_EQ(run.exitCode(), 1);
        EXPECT_NE(contents(output).find("neither DISPLAY nor WAYLAND_DISPLAY is set"),
                  std::string::npos)
            << contents(output);
        EXPECT_FALSE(std::filesystem::exists(root / "ran"));
    }
}

// Runs until SIGTERM, which saves the open segment; a second copy meanwhile hands over to it
// and ends; it says so.
TEST(KeltoProgram, SigtermSavesTheOpenSegment) {
    kelto::testing::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << server.problem();
    kelto::testing::X11TestDesktop desktop(server.display());
    ASSERT_TRUE(desktop.isOpen());
    desktop.activate(desktop.create({"Notes", {{"notes", "Notes"}}}));

    QTemporaryDir home;
    const auto root = home.path().toStdString();
    const auto environment = sampleEverySecond(root, server.display());
    const auto database = root + "/data/Kelto/kelto.sqlite";

    Program first(environment, root + "/first-errors");
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(testing::waitUntil([&] { return segmentEnd(database).has_value(); }))
        << contents(root + "/first-errors");
    double firstSave = *segmentEnd(database);

    Program second(environment, root + "/second-errors");
    EXPECT_EQ(second.exitCode(), 0) << contents(root + "/second-errors");
    EXPECT_NE(contents(root + "/second-errors")
                  .find("Kelto is already running; its window was brought to the front."),
              std::string::npos)
        << contents(root + "/second-errors");
    EXPECT_TRUE(first.isRunning());

    // Well before the next periodic save, only the quit can move the end.
    std::this_thread::sleep_for(2s);
    first.signal(SIGTERM);
    EXPECT_EQ(first.exitCode(), 0) << contents(root + "/first-errors");
    auto end = segmentEnd(database);
    ASSERT_TRUE(end);
    EXPECT_GE(*end, firstSave + 1.5);
}

// How long the program's GUI thread takes to answer: the instance socket's handler runs there and
// closes a connection that sends no request. None when it could not be reached.
std::optional<std::chrono::milliseconds> guiAnswerTime(const std::string& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::milliseconds> answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::write(fd, "ping!", 5) == 5) {
        pollfd waiting{fd, POLLIN, 0};
        char byte;
        if (::poll(&waiting, 1, 30000) == 1 && ::read(fd, &byte, 1) == 0) {
            answer = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
        }
    }
    ::close(fd);
    return answer;
}

// Seconds recorded per app.
std::map<std::string, double> recordedSeconds(const std::string& database) {
    std::map<std::string, double> out;
    try {
        SQLite::Database db(database, SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT app_id, SUM(ended_at - started_at) FROM activity_segment "
                                "WHERE deleted = 0 GROUP BY app_id");
        while (query.executeStep()) out[query.getColumn(0).getString()] = query.getColumn(1);
    } catch (const SQLite::Exception&) {
    }
    return out;
}

// Another process holds the database's write lock for 12 s while the user switches windows:
// the window keeps answering, the time is saved once the lock goes, and quitting while the lock
// is held again still ends at once, with what was saved before.
TEST(KeltoProgram, ALockHeldElsewhereNeverStallsTheWindowNorTheQuit) {
    kelto::testing::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << server.problem();
    kelto::testing::X11TestDesktop desktop(server.display());
    ASSERT_TRUE(desktop.isOpen());
    const Window notes = desktop.create({"Notes", {{"notes", "Notes"}}});
    const Window mail = desktop.create({"Inbox", {{"mail", "Mail"}}});
    desktop.activate(notes);

    QTemporaryDir home;
    const auto root = home.path().toStdString();
    const auto environment = sampleEverySecond(root, server.display());
    const auto database = root + "/data/Kelto/kelto.sqlite";

    Program kelto(environment, root + "/errors");
    ASSERT_TRUE(kelto.started());
    ASSERT_TRUE(testing::waitUntil([&] { return segmentEnd(database).has_value(); }))
        << contents(root + "/errors");
    std::string socket;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.path().extension() == ".sock") socket = entry.path().string();
    }
    ASSERT_FALSE(socket.empty());

    std::chrono::milliseconds slowest{0};
    auto probeFor = [&](std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            auto answer = guiAnswerTime(socket);
            ASSERT_TRUE(answer) << "the window did not answer";
            slowest = std::max(slowest, *answer);
            std::this_thread::sleep_for(100ms);
        }
    };

    SQLite::Database other(database, SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    for (Window front : {mail, notes, mail, notes}) {
        desktop.activate(front);
        probeFor(3s);
    }
    other.exec("COMMIT");
    // Two turns of three seconds each for mail, one and the start for notes: saved once the
    // lock has gone (the samples come every second, so a turn may show a second less).
    ASSERT_TRUE(testing::waitUntil([&] {
        auto seconds = recordedSeconds(database);
        return seconds["Notes"] >= 3.5 && seconds["Mail"] >= 4.5;
    })) << contents(root + "/errors");
    EXPECT_LT(slowest, 250ms) << "the window stalled while the database was locked";

    other.exec("BEGIN EXCLUSIVE");
    const auto quitting = std::chrono::steady_clock::now();
    kelto.signal(SIGTERM);
    EXPECT_TRUE(kelto.exitCode().has_value()) << contents(root + "/errors");
    const auto quitTook = std::chrono::steady_clock::now() - quitting;
    EXPECT_LT(quitTook, 4s) << "quitting waited for the lock";
    other.exec("COMMIT");
    std::printf("longest GUI answer %lld ms; quit %lld ms\n",
                static_cast<long long>(slowest.count()),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(quitTook).count()));
}

}  // namespace
}  // namespace kelto
