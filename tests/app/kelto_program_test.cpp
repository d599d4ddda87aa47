#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "activity_dataset.h"
#include "core/calendar.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "platform/fake/fake_system_info.h"
#include "platform/x11_test_desktop.h"
#include "platform/xvfb_server.h"
#include "projects/project_store.h"
#include "projects/rule_applier.h"
#include "storage/app_database.h"
#include "storage/data_maintenance.h"
#include "support/child_program.h"
#include "support/cpu_wait.h"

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
    EXPECT_EQ(first.terminate(), 0) << contents(root + "/first-errors");
    auto end = segmentEnd(database);
    ASSERT_TRUE(end);
    EXPECT_GE(*end, firstSave + 1.5);
}

// The time since it was made that was the program's own: what its main (GUI) thread and this
// one waited for a core is left out, and so is what the display server waited for one while the
// main thread waited for its answers. A loaded machine is no stall; the thread's work and its
// waits on a lock, a file or the bus are. Where the kernel keeps no such figures, all of it.
class ProgramTime {
public:
    ProgramTime(pid_t program, pid_t display)
        : program_(program),
          display_(display),
          main_(mainThread(program)),
          server_(mainThread(display)),
          own_(testing::ownThreadTimes()) {}

    std::chrono::nanoseconds since() const {
        std::chrono::nanoseconds time = std::chrono::steady_clock::now() - start_;
        const auto main = mainThread(program_);
        const auto server = mainThread(display_);
        const auto own = testing::ownThreadTimes();
        if (main_ && main && own_ && own) {
            time -= (main->waitedForACore - main_->waitedForACore) +
                    (own->waitedForACore - own_->waitedForACore);
            // The rest is the threads' work and the main thread's sleep; of that sleep, what
            // the display server spent waiting for a core was a wait for its answers.
            const auto worked = (main->ran - main_->ran) + (own->ran - own_->ran);
            if (server_ && server) {
                time -= std::min(std::max(time - worked, std::chrono::nanoseconds::zero()),
                                 server->waitedForACore - server_->waitedForACore);
            }
        }
        return std::max(time, std::chrono::nanoseconds::zero());
    }

private:
    static std::optional<testing::ThreadTimes> mainThread(pid_t process) {
        return process > 0 ? testing::threadTimes(process, process) : std::nullopt;
    }

    pid_t program_;
    pid_t display_;
    std::optional<testing::ThreadTimes> main_;
    std::optional<testing::ThreadTimes> server_;
    std::optional<testing::ThreadTimes> own_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// How long the program's GUI thread takes to answer: the instance socket's handler runs there and
// closes a connection that sends no request. Given the program and its display server, only
// the program's own time. None when it could not be reached.
std::optional<std::chrono::milliseconds> guiAnswerTime(const std::string& socketPath,
                                                       pid_t program = 0, pid_t display = 0) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    const ProgramTime time(program, display);
    bool answered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::write(fd, "ping!", 5) == 5) {
        pollfd waiting{fd, POLLIN, 0};
        char byte;
        answered = ::poll(&waiting, 1, 30000) == 1 && ::read(fd, &byte, 1) == 0;
    }
    ::close(fd);
    if (!answered) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.since());
}

// Waits until the process has ended, without reaping it: its figures are still there then.
// Whether it ended within `patience`, a safety net against a hang.
bool waitForEnd(pid_t process, std::chrono::milliseconds patience) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, process, 0));
    if (handle < 0) return false;
    pollfd ended{handle, POLLIN, 0};
    const bool done = ::poll(&ended, 1, static_cast<int>(patience.count())) == 1;
    ::close(handle);
    return done;
}

// Seconds recorded per app in the segments that started at or after `since` (seconds since
// 1970).
std::map<std::string, double> recordedSeconds(const std::string& database, double since = 0) {
    std::map<std::string, double> out;
    try {
        SQLite::Database db(database, SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT app_id, SUM(ended_at - started_at) FROM activity_segment "
                                "WHERE deleted = 0 AND started_at >= ? GROUP BY app_id");
        query.bind(1, since);
        while (query.executeStep()) out[query.getColumn(0).getString()] = query.getColumn(1);
    } catch (const SQLite::Exception&) {
    }
    return out;
}

// How long the program may take to start or to save, on a loaded machine.
constexpr auto kPatience = 120s;

// The real program on a test display with two windows to switch between, in a home of its own
// that samples every second, timing its GUI thread while something loads it. The titles are
// long and hold no "x", so that a pattern like "(.|.)+[x]" runs away on them.
class ProgramUnderLoad {
public:
    ProgramUnderLoad() {
        if (server_.display().empty()) return;
        desktop_ = std::make_unique<testing::X11TestDesktop>(server_.display());
        if (!desktop_->isOpen()) return;
        notes_ = desktop_->create({"Notes - a long page of plain words to read over and over again",
                                   {{"notes", "Notes"}}});
        mail_ =
            desktop_->create({"Mail - the long thread about the meeting on the third floor today",
                              {{"mail", "Mail"}}});
        desktop_->activate(notes_);
    }

    // Why there is no desktop to run on; empty when there is one.
    std::string problem() const {
        if (server_.display().empty()) return server_.problem();
        return desktop_ && desktop_->isOpen() ? "" : "could not open the test display";
    }
    const std::string& display() const { return server_.display(); }
    const std::string& root() const { return root_; }
    const std::string& database() const { return database_; }
    std::string output() const { return contents(root_ + "/errors"); }

    // The program's database, opened by the program's own storage code before the program
    // starts, for a load to be written into. Close it before start().
    std::unique_ptr<AppDatabase> openDatabase() const {
        AppDatabase::createPrivateFolders(std::filesystem::path(database_).parent_path());
        return std::make_unique<AppDatabase>(
            db::Pool::open(database_, AppDatabase::configuration()), database_, "Test",
            platform::FakeSystemInfo("Test", "Test1,1"));
    }

    // Starts the program, with these lines added to its settings, and waits for its first save
    // of the notes window; whether it came.
    bool start(const std::string& settings = {}) {
        // A safety net against a hang that a start on a loaded machine stays within.
        return launch(settings) &&
               testing::waitUntil(
                   [&] { return recordedSeconds(database_, since_).contains("Notes"); }, kPatience);
    }
    // Starts the program as start() does and waits only for it to answer; whether it does.
    bool launch(const std::string& settings = {}) {
        const auto environment = sampleEverySecond(root_, server_.display());
        std::ofstream(root_ + "/config/Kelto/Kelto.conf", std::ios::app) << settings;
        since_ = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                     .count();
        socket_.clear();
        program_ = std::make_unique<Program>(environment, root_ + "/errors");
        if (!program_->started()) return false;
        return testing::waitUntil([&] {
            for (const auto& entry : std::filesystem::directory_iterator(root_)) {
                if (entry.path().extension() == ".sock") socket_ = entry.path().string();
            }
            return !socket_.empty() && guiAnswerTime(socket_).has_value();
        }, kPatience);
    }

    // xdotool on the test display; whether it ran.
    bool xdotool(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return testing::outputOf(argv, {"DISPLAY=" + display()}).has_value();
    }
    // The first shown window whose title matches the pattern, once there is one; empty when
    // none came.
    std::string windowTitled(const std::string& pattern) const {
        std::string found;
        testing::waitUntil([&] {
            found = testing::outputOf({"xdotool", "search", "--onlyvisible", "--name", pattern},
                                      {"DISPLAY=" + display()})
                        .value_or("");
            return !found.empty();
        });
        return found.substr(0, found.find('\n'));
    }
    // How many of the program's windows are shown.
    std::size_t shownWindows() const {
        const auto found =
            testing::outputOf({"xdotool", "search", "--onlyvisible", "--classname", "kelto"},
                              {"DISPLAY=" + display()})
                .value_or("");
        return static_cast<std::size_t>(std::count(found.begin(), found.end(), '\n'));
    }
    // Gives the window the keyboard and clicks at a point of it.
    bool click(const std::string& window, int x, int y) const {
        return xdotool({"windowfocus", window, "mousemove", "--window", window, std::to_string(x),
                        std::to_string(y), "sleep", "0.2", "click", "1"});
    }

    // Asks the GUI thread again and again for `span`; false as soon as it does not answer.
    bool probeFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            auto answer = guiAnswerTime(socket_, program_->pid(), server_.pid());
            if (!answer) return false;
            slowest_ = std::max(slowest_, *answer);
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // Mail, notes, mail and notes in front, three seconds each, asking the GUI throughout;
    // `meanwhile` runs at each switch. False when the GUI did not answer.
    bool switchWindows(const std::function<void()>& meanwhile = {}) {
        for (Window front : {mail_, notes_, mail_, notes_}) {
            desktop_->activate(front);
            if (meanwhile) meanwhile();
            if (!probeFor(3s)) return false;
        }
        return true;
    }

    // Whether the switching was saved: two turns of three seconds each for mail, one and the
    // start for notes (the samples come every second, so a turn may show a second less).
    bool recordedTheSwitching() const {
        return testing::waitUntil(
            [&] {
                auto seconds = recordedSeconds(database_, since_);
                return seconds["Notes"] >= 3.5 && seconds["Mail"] >= 4.5;
            },
            kPatience);
    }

    // Waits until the GUI answers once (a window just opened has painted, the start's queued
    // work is done) and counts its answers from then on; whether it answered.
    bool settle() {
        const bool answered =
            testing::waitUntil([&] { return guiAnswerTime(socket_).has_value(); });
        slowest_ = 0ms;
        return answered;
    }
    std::chrono::milliseconds slowest() const { return slowest_; }
    // When the program was last started, in seconds since 1970.
    double since() const { return since_; }
    // The process the test started, and whether it still runs.
    pid_t pid() const { return program_ ? program_->pid() : -1; }
    bool running() const { return program_ && program_->isRunning(); }

    // Ends the program with SIGTERM and expects it gone within the guard, by its own time;
    // says how long the GUI took at most and how long quitting took.
    void expectQuickQuit(const std::string& load) {
        const ProgramTime quitting(program_->pid(), server_.pid());
        ASSERT_TRUE(program_->signal(SIGTERM));
        EXPECT_TRUE(waitForEnd(program_->pid(), kPatience)) << "quitting waited for " << load;
        const auto quitTook = std::chrono::duration_cast<std::chrono::milliseconds>(
            quitting.since());
        EXPECT_EQ(program_->exitCode(), 0) << output();
        EXPECT_LT(quitTook, 4s) << "quitting waited for " << load;
        std::printf("%s, the program's own time: longest GUI answer %lld ms; quit %lld ms\n",
                    load.c_str(),
                    static_cast<long long>(slowest_.count()),
                    static_cast<long long>(quitTook.count()));
    }

private:
    // Room for the settings window and its sheets.
    testing::XvfbServer server_{"1280x800x24"};
    std::unique_ptr<testing::X11TestDesktop> desktop_;
    Window notes_ = 0;
    Window mail_ = 0;
    QTemporaryDir home_;
    const std::string root_ = home_.path().toStdString();
    const std::string database_ = root_ + "/data/Kelto/kelto.sqlite";
    std::unique_ptr<Program> program_;
    std::string socket_;
    double since_ = 0;
    std::chrono::milliseconds slowest_{0};
};

// Another process holds the database's write lock for 12 s while the user switches windows:
// the window keeps answering, the time is saved once the lock goes, and quitting while the lock
// is held again still ends at once, with what was saved before.
TEST(KeltoProgram, ALockHeldElsewhereNeverStallsTheWindowNorTheQuit) {
    ProgramUnderLoad kelto;
    if (!kelto.problem().empty()) GTEST_SKIP() << kelto.problem();
    ASSERT_TRUE(kelto.start()) << kelto.output();

    SQLite::Database other(kelto.database(), SQLite::OPEN_READWRITE);
    // The lock is taken between two of the program's short writes.
    other.setBusyTimeout(5000);
    other.exec("BEGIN EXCLUSIVE");
    ASSERT_TRUE(kelto.switchWindows()) << "the window did not answer";
    other.exec("COMMIT");
    ASSERT_TRUE(kelto.recordedTheSwitching()) << kelto.output();
    EXPECT_LT(kelto.slowest(), 250ms) << "the window stalled while the database was locked";

    other.exec("BEGIN EXCLUSIVE");
    kelto.expectQuickQuit("the lock");
    other.exec("COMMIT");
}

// Another program holds the write lock of an existing database as the program starts, and lets
// it go after a while: the program records from its start on, with the window answering, and
// saves all of it once the lock has gone; it never gives up on the database.
TEST(KeltoProgram, AStartUnderALockHeldElsewhereRecordsAndSavesOnceTheLockGoes) {
    ProgramUnderLoad kelto;
    if (!kelto.problem().empty()) GTEST_SKIP() << kelto.problem();
    kelto.openDatabase().reset();
    SQLite::Database other(kelto.database(), SQLite::OPEN_READWRITE);
    other.setBusyTimeout(5000);
    other.exec("BEGIN EXCLUSIVE");

    ASSERT_TRUE(kelto.launch()) << kelto.output();
    ASSERT_TRUE(kelto.settle()) << "the window did not answer";
    ASSERT_TRUE(kelto.switchWindows()) << "the window did not answer";
    EXPECT_TRUE(recordedSeconds(kelto.database(), kelto.since()).empty());
    other.exec("COMMIT");
    ASSERT_TRUE(kelto.recordedTheSwitching()) << kelto.output();
    EXPECT_EQ(kelto.output().find("Could not open the database"), std::string::npos)
        << kelto.output();
    kelto.expectQuickQuit("a lock at the start");
}

// Whether the program's output says so, once it does.
bool says(const ProgramUnderLoad& kelto, const std::string& text) {
    return testing::waitUntil([&] { return kelto.output().find(text) != std::string::npos; },
                              kPatience);
}

// A first start while another program holds the lock of the database it has just made, and
// meanwhile something else keeps the database from opening (a folder where it was): the program
// tries again through both, and once the database opens it starts again as the same process,
// which records and quits as the user's own.
TEST(KeltoProgram, AFirstStartUnderALockStartsAgainAsTheSameProcessOnceTheDatabaseOpens) {
    ProgramUnderLoad kelto;
    if (!kelto.problem().empty()) GTEST_SKIP() << kelto.problem();
    const std::string database = kelto.database();
    const std::string kept = database + ".kept";
    AppDatabase::createPrivateFolders(std::filesystem::path(database).parent_path());
    auto other = std::make_unique<SQLite::Database>(
        database, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    other->exec("BEGIN EXCLUSIVE");

    // The setup's window would be in front.
    ASSERT_TRUE(kelto.launch("onboarding.completed=true\n")) << kelto.output();
    const pid_t started = kelto.pid();
    ASSERT_TRUE(says(kelto, "database is locked")) << kelto.output();
    ASSERT_EQ(std::rename(database.c_str(), kept.c_str()), 0);
    ASSERT_TRUE(std::filesystem::create_directory(database));
    ASSERT_TRUE(says(kelto, "unable to open database file")) << kelto.output();
    other->exec("COMMIT");
    other.reset();
    std::filesystem::remove(database);
    ASSERT_EQ(std::rename(kept.c_str(), database.c_str()), 0);

    ASSERT_TRUE(says(kelto, "Kelto starts again")) << kelto.output();
    // The window that opens as it starts again comes to the front: the user switches back.
    ASSERT_TRUE(kelto.settle()) << "the window did not answer";
    ASSERT_TRUE(kelto.switchWindows()) << "the window did not answer";
    ASSERT_TRUE(kelto.recordedTheSwitching()) << kelto.output();
    EXPECT_TRUE(kelto.running()) << kelto.output();
    EXPECT_EQ(kelto.pid(), started);
    kelto.expectQuickQuit("a first start under a lock");
}

// A database that needs a migration as the program starts, under another program's lock: the
// program starts again as the same process once the lock has gone, and records.
TEST(KeltoProgram, APendingMigrationUnderALockStartsAgainAsTheSameProcessOnceTheLockGoes) {
    ProgramUnderLoad kelto;
    if (!kelto.problem().empty()) GTEST_SKIP() << kelto.problem();
    kelto.openDatabase().reset();
    SQLite::Database other(kelto.database(), SQLite::OPEN_READWRITE);
    other.exec("DELETE FROM db_migrations WHERE identifier = 'v2-backfill-rollups'");
    other.exec("BEGIN EXCLUSIVE");

    ASSERT_TRUE(kelto.launch()) << kelto.output();
    const pid_t started = kelto.pid();
    ASSERT_TRUE(says(kelto, "database is locked")) << kelto.output();
    other.exec("COMMIT");

    ASSERT_TRUE(says(kelto, "Kelto starts again")) << kelto.output();
    ASSERT_TRUE(kelto.settle()) << "the window did not answer";
    ASSERT_TRUE(kelto.switchWindows()) << "the window did not answer";
    ASSERT_TRUE(kelto.recordedTheSwitching()) << kelto.output();
    EXPECT_TRUE(kelto.running()) << kelto.output();
    EXPECT_EQ(kelto.pid(), started);
    EXPECT_EQ(other.execAndGet("SELECT COUNT(*) FROM db_migrations WHERE identifier = "
                               "'v2-backfill-rollups'")
                  .getInt(),
              1);
    kelto.expectQuickQuit("a pending migration under a lock");
}

// Quitting while another program holds the database's write lock still ends at once; what
// could not be saved is kept beside the database, and the next start saves it before it
// records anything.
TEST(KeltoProgram, TimeThatCouldNotBeSavedAtQuitIsSavedAtTheNextStart) {
    ProgramUnderLoad kelto;
    if (!kelto.problem().empty()) GTEST_SKIP() << kelto.problem();
    ASSERT_TRUE(kelto.start()) << kelto.output();
    const double firstRun = kelto.since();
    const std::string journal = kelto.database() + ".unsaved";

    SQLite::Database other(kelto.database(), SQLite::OPEN_READWRITE);
    other.setBusyTimeout(5000);
    other.exec("BEGIN EXCLUSIVE");
    ASSERT_TRUE(kelto.switchWindows()) << "the window did not answer";
    kelto.expectQuickQuit("the lock at quit");
    other.exec("COMMIT");
    EXPECT_TRUE(std::filesystem::exists(journal)) << kelto.output();
    EXPECT_FALSE(recordedSeconds(kelto.database(), firstRun).contains("Mail"));

    // The first save of the new run comes after the journal's.
    ASSERT_TRUE(kelto.start()) << kelto.output();
    EXPECT_FALSE(std::filesystem::exists(journal));
    auto seconds = recordedSeconds(kelto.database(), firstRun);
    EXPECT_GE(seconds["Mail"], 4.5) << kelto.output();
    EXPECT_GE(seconds["Notes"], 3.5) << kelto.output();
    kelto.expectQuickQuit("nothing");
}

// Where the journal and its temporary file go stand a pipe and a link to a file elsewhere: the
// start neither waits on the pipe nor writes through the link.
TEST(KeltoProgram, WhatStandsWhereTheJournalGoesNeitherStopsTheStartNorIsWrittenThrough) {
    ProgramUnderLoad kelto;
    if (!kelto.problem().empty()) GTEST_SKIP() << kelto.problem();
    const std::string database = kelto.database();
    AppDatabase::createPrivateFolders(std::filesystem::path(database).parent_path());
    const std::string elsewhere = kelto.root() + "/elsewhere";
    std::ofstream(elsewhere) << "mine";
    std::filesystem::create_symlink(elsewhere, database + ".unsaved.tmp");
    ASSERT_EQ(::mkfifo((database + ".unsaved").c_str(), 0600), 0);

    ASSERT_TRUE(kelto.start()) << kelto.output();
    kelto.expectQuickQuit("nothing");
    EXPECT_EQ(contents(elsewhere), "mine");
    EXPECT_EQ(std::filesystem::file_size(elsewhere), 4u);
}

// A rule of the project with one condition, tried in the order of `priority`.
void addRule(ProjectStore& store, const std::string& projectID, const std::string& id,
             double priority, RuleField field, RuleOperator op, const std::string& value) {
    ProjectRule rule;
    rule.id = id;
    rule.projectID = projectID;
    rule.priority = priority;
    RuleCondition condition;
    condition.id = id + ".c";
    condition.field = field;
    condition.op = op;
    condition.value = value;
    store.saveRule(rule, {condition});
}

// A pattern whose search runs away on any long text without an "x" (a set, so that no text is
// ruled out before the search for lacking its "x").
const std::string kRunaway = "(.|.)+[x]";

// Thirty such title rules are tried before the others at every save of the recorder.
TEST(KeltoProgram, RunawayRulesNeverStallTheWindowNorTheQuit) {
    ProgramUnderLoad kelto;
    if (!kelto.problem().empty()) GTEST_SKIP() << kelto.problem();
    {
        auto database = kelto.openDatabase();
        ProjectStore store(*database);
        const auto slow = store.createProject("Slow", "#0090FF", std::nullopt, std::nullopt);
        for (int i = 0; i < 30; ++i) {
            addRule(store, slow.id, "runaway" + std::to_string(i), i, RuleField::windowTitle,
                    RuleOperator::matchesRegex, kRunaway);
        }
        const auto writing = store.createProject("Writing", "#FF9500", std::nullopt, std::nullopt);
        addRule(store, writing.id, "notes", 30, RuleField::app, RuleOperator::equals, "Notes");
    }
    ASSERT_TRUE(kelto.start()) << kelto.output();
    ASSERT_TRUE(kelto.switchWindows()) << "the window did not answer";
    ASSERT_TRUE(kelto.recordedTheSwitching()) << kelto.output();
    EXPECT_LT(kelto.slowest(), 250ms) << "the window stalled while rules ran away";
    kelto.expectQuickQuit("30 runaway rules");
    EXPECT_NE(kelto.output().find("ran out of"), std::string::npos) << kelto.output();
}

// The recorded history a load works through, written before the program starts: a copy of the
// file KELTO_LOAD_DATASET names (the benchmarks' three years, say), else three weeks made by the
// dataset library, ending six weeks ago.
void writeHistory(const ProgramUnderLoad& kelto) {
    if (const char* file = std::getenv("KELTO_LOAD_DATASET"); file && *file) {
        const std::filesystem::path target = kelto.database();
        AppDatabase::createPrivateFolders(target.parent_path());
        std::filesystem::copy_file(file, target);
        return;
    }
    const Calendar calendar("Europe/Berlin", "de_DE");
    const Date end = calendar.adding(CalendarUnit::day, -42, calendar.startOfDay(currentDate()));
    auto database = kelto.openDatabase();
    dataset::write(*database, calendar,
                   {.begin = calendar.adding(CalendarUnit::day, -21, end), .end = end});
}

// Rules re-applied to all history with "(.+)+x" first: the walk that quitting left unfinished
// goes on from the program's start; the pattern answers the titles without its "x" at once and
// is searched as ".+x" on the others, and the walk ends.
TEST(KeltoProgram, ReapplyingAllHistoryWithARunawayRuleNeverStallsTheWindowNorTheQuit) {
    ProgramUnderLoad kelto;
    if (!kelto.problem().empty()) GTEST_SKIP() << kelto.problem();
    writeHistory(kelto);
    {
        auto database = kelto.openDatabase();
        ProjectStore store(*database);
        const auto slow = store.createProject("Slow", "#0090FF", std::nullopt, std::nullopt);
        addRule(store, slow.id, "runaway", -1, RuleField::windowTitle, RuleOperator::matchesRegex,
                "(.+)+x");
        // As a quit leaves a walk over all history before its first page.
        database->requestStop();
        RuleApplier::reapply(*database, std::nullopt, RuleApplier::kPageSize);
    }
    auto walkLeft = [&] {
        SQLite::Database db(kelto.database(), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT COUNT(*) FROM setting WHERE key = 'projects.ruleWalk'")
                   .getInt() == 1;
    };
    ASSERT_TRUE(walkLeft());

    ASSERT_TRUE(kelto.start()) << kelto.output();
    ASSERT_TRUE(kelto.switchWindows()) << "the window did not answer";
    ASSERT_TRUE(kelto.recordedTheSwitching()) << kelto.output();
    EXPECT_LT(kelto.slowest(), 250ms) << "the window stalled while the rules were re-applied";
    EXPECT_TRUE(testing::waitUntil([&] { return !walkLeft(); })) << kelto.output();
    kelto.expectQuickQuit("re-applying a runaway rule");
}

// A calendar with an event every second and no end, while the Timeline goes back and forth
// between days: every day read hands on only what its cap lets through.
TEST(KeltoProgram, ACalendarEventEverySecondNeverStallsTheTimelineNorTheQuit) {
    ProgramUnderLoad kelto;
    if (!kelto.problem().empty()) GTEST_SKIP() << kelto.problem();
    const auto calendars = std::filesystem::path(kelto.root()) / ".local/share/Kelto/calendars";
    std::filesystem::create_directories(calendars);
    std::ofstream(calendars / "busy.ics") << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                                             "PRODID:-//Kelto tests//EN\r\nBEGIN:VEVENT\r\n"
                                             "UID:every-second@kelto.test\r\n"
                                             "DTSTAMP:20250101T000000Z\r\n"
                                             "DTSTART:20250101T000000Z\r\n"
                                             "DTEND:20250101T000001Z\r\n"
                                             "RRULE:FREQ=SECONDLY\r\nSUMMARY:Tick\r\n"
                                             "END:VEVENT\r\nEND:VCALENDAR\r\n";
    // The main window opens on the Timeline at start, there being no tray.
    ASSERT_TRUE(kelto.start("onboarding.completed=true\n")) << kelto.output();
    const std::string timeline = kelto.windowTitled("^Timeline$");
    ASSERT_FALSE(timeline.empty()) << kelto.output();
    // A day back or forth at each switch of the front window, the GUI timed from the keystroke
    // on.
    int turn = 0;
    ASSERT_TRUE(kelto.switchWindows([&] {
        kelto.xdotool({"windowfocus", timeline, "key", ++turn == 3 ? "ctrl+Right" : "ctrl+Left"});
    })) << "the window did not answer";
    ASSERT_TRUE(kelto.recordedTheSwitching()) << kelto.output();
    EXPECT_LT(kelto.slowest(), 250ms) << "the window stalled on the calendar";
    kelto.expectQuickQuit("an event every second");
    EXPECT_NE(kelto.output().find("busy.ics"), std::string::npos) << kelto.output();
}

// The history deleted through Settings while the user switches windows, and the quit perhaps
// before the deletion is done.
TEST(KeltoProgram, DeletingADateRangeNeverStallsTheWindowNorTheQuit) {
    ProgramUnderLoad kelto;
    if (!kelto.problem().empty()) GTEST_SKIP() << kelto.problem();
    writeHistory(kelto);
    auto historyLeft = [&] {
        SQLite::Database db(kelto.database(), SQLite::OPEN_READONLY);
        return db
            .execAndGet(
                "SELECT COUNT(*) FROM activity_segment WHERE deleted = 0 AND "
                "ended_at < (SELECT MIN(started_at) FROM activity_segment "
                "WHERE app_id = 'Notes')")
            .getInt();
    };
    ASSERT_TRUE(kelto.start("onboarding.completed=true\n")) << kelto.output();
    const int history = historyLeft();
    ASSERT_GT(history, 0);

    // There being no tray, the main window has the program's menu: Settings… is above Quit.
    const std::string main = kelto.windowTitled("^Timeline$");
    const auto shownWithoutMenu = kelto.shownWindows();
    ASSERT_TRUE(kelto.click(main, 25, 8)) << kelto.output();
    ASSERT_TRUE(testing::waitUntil([&] { return kelto.shownWindows() > shownWithoutMenu; }));
    ASSERT_TRUE(kelto.xdotool({"key", "--delay", "150", "Up", "Up", "Return"}));
    const std::string settings = kelto.windowTitled("^Settings$");
    ASSERT_FALSE(settings.empty()) << kelto.output();
    // The Privacy tab, scrolled to its end, and its "Delete a Date Range…".
    ASSERT_TRUE(kelto.click(settings, 462, 21));
    ASSERT_TRUE(kelto.xdotool(
        {"mousemove", "--window", settings, "300", "300", "click", "--repeat", "20", "5"}));
    ASSERT_TRUE(kelto.click(settings, 110, 482));
    const std::string sheet = kelto.windowTitled("^Delete a Date Range$");
    ASSERT_FALSE(sheet.empty()) << kelto.output();
    // From ten years back (the From field's year) to a month back (the To field's month), so
    // that what this run records stays.
    std::vector<std::string> keys = {"windowfocus", sheet, "key", "--delay", "100", "Tab", "Tab"};
    keys.insert(keys.end(), 10, "Down");
    keys.insert(keys.end(), {"Tab", "Tab", "Down"});
    ASSERT_TRUE(kelto.xdotool(keys));
    ASSERT_TRUE(kelto.click(sheet, 318, 197));
    const std::string confirmation = kelto.windowTitled("^Delete this activity");
    ASSERT_FALSE(confirmation.empty()) << kelto.output();
    // "Delete" is in the row of buttons at its foot, whose height follows what the message
    // says goes.
    const auto geometry =
        testing::outputOf({"xdotool", "getwindowgeometry", "--shell", confirmation},
                          {"DISPLAY=" + kelto.display()})
            .value_or("");
    const auto height = geometry.find("HEIGHT=");
    ASSERT_NE(height, std::string::npos) << geometry;
    ASSERT_TRUE(kelto.click(confirmation, 245, std::stoi(geometry.substr(height + 7)) - 26));

    ASSERT_TRUE(kelto.switchWindows()) << "the window did not answer";
    // A few weeks are gone by now; three years may still be going when the quit comes.
    EXPECT_TRUE(testing::waitUntil([&] { return historyLeft() < history; })) << kelto.output();
    ASSERT_TRUE(kelto.recordedTheSwitching()) << kelto.output();
    EXPECT_LT(kelto.slowest(), 250ms) << "the window stalled while the history was deleted";
    kelto.expectQuickQuit("deleting the history");
}

// All history deleted in a run that quit before the deletion began; how many segments of that
// history are left.
std::function<int()> historyWithAnErasureLeftUnfinished(const ProgramUnderLoad& kelto) {
    writeHistory(kelto);
    const Date asked = currentDate();
    {
        auto database = kelto.openDatabase();
        database->requestStop();
        EXPECT_FALSE(DataMaintenance(*database)
                         .erase({.interval = std::nullopt, .days = std::nullopt, .before = asked})
                         .finished);
    }
    return [database = kelto.database(), asked] {
        SQLite::Database db(database, SQLite::OPEN_READONLY);
        SQLite::Statement query(
            db, "SELECT COUNT(*) FROM activity_segment WHERE deleted = 0 AND started_at < ?");
        query.bind(1, secondsSince1970(asked));
        query.executeStep();
        return query.getColumn(0).getInt();
    };
}

// All history deleted in a run that quit before the deletion began: the next start goes on
// with it while the user switches windows, and a quit perhaps before it is done still ends at
// once, leaving what is left for the start after.
TEST(KeltoProgram, AnErasureLeftUnfinishedNeverStallsTheStartNorTheQuit) {
    ProgramUnderLoad kelto;
    if (!kelto.problem().empty()) GTEST_SKIP() << kelto.problem();
    const auto historyLeft = historyWithAnErasureLeftUnfinished(kelto);
    const int history = historyLeft();
    ASSERT_GT(history, 0);

    ASSERT_TRUE(kelto.start("onboarding.completed=true\n")) << kelto.output();
    // Without a tray the main window opens at the start, but only once the erasure has ended
    // (a window in its place says what goes on meanwhile): nothing of what it erases is shown.
    // Its making is the start's own work, not a stall.
    ASSERT_FALSE(kelto.windowTitled("^Timeline$").empty()) << kelto.output();
    EXPECT_EQ(historyLeft(), 0);
    ASSERT_TRUE(kelto.settle()) << "the window did not answer";
    ASSERT_TRUE(kelto.switchWindows()) << "the window did not answer";
    ASSERT_TRUE(kelto.recordedTheSwitching()) << kelto.output();
    EXPECT_LT(kelto.slowest(), 250ms) << "the window stalled after the erasure";
    kelto.expectQuickQuit("an erasure left unfinished");
    std::printf("history left at the quit: %d of %d segments\n", historyLeft(), history);
}

// An erasure an earlier run left meets another program's lock at the start: it goes on once the
// lock has gone, and until it has ended nothing of what it erases is shown.
TEST(KeltoProgram, AnErasureLeftUnfinishedThatMeetsALockGoesOnOnceTheLockGoes) {
    ProgramUnderLoad kelto;
    if (!kelto.problem().empty()) GTEST_SKIP() << kelto.problem();
    const auto historyLeft = historyWithAnErasureLeftUnfinished(kelto);
    ASSERT_GT(historyLeft(), 0);
    SQLite::Database other(kelto.database(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");

    ASSERT_TRUE(kelto.launch("onboarding.completed=true\n")) << kelto.output();
    ASSERT_TRUE(says(kelto, "erasure an earlier run left")) << kelto.output();
    other.exec("COMMIT");
    // Without a tray the main window opens at the start, once the erasure has ended.
    ASSERT_FALSE(kelto.windowTitled("^Timeline$").empty()) << kelto.output();
    EXPECT_EQ(historyLeft(), 0) << kelto.output();
    kelto.expectQuickQuit("an erasure that met a lock");
}

}  // namespace
}  // namespace kelto
