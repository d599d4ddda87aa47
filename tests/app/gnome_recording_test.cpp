#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusReply>
#include <QTemporaryDir>

#include "platform/bus_connection.h"
#include "recorded_segments.h"
#include "support/gnome_shell_desktop.h"

namespace kelto {
namespace {

using testing::fileContents;
using testing::GnomeShellDesktop;
using testing::RecordedSegment;
using testing::recordedSegments;

// The real program on a headless GNOME Shell, shown through no display of its own: it records
// the native GTK window in front through the accessibility bus, by the desktop file it was
// launched from (else its program) and its title, and follows the shell's focus when a window
// maps and when the keyboard switches back with Alt+Escape. That goes to the window focused
// before, by the window manager's own order of focus; Alt+Tab goes by applications, in an
// order the shell keeps apart and may not have brought up to date yet.
TEST(GnomeRecording, RecordsTheActiveWindowAndSwitchesWithIt) {
    GnomeShellDesktop desktop(KELTO_STAND_IN_LOGIN1);
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    if (!testing::findProgram("zenity")) GTEST_SKIP() << "zenity is not installed";

    QTemporaryDir home;
    const std::filesystem::path root = home.path().toStdString();
    const auto notes = root / "share/applications/org.example.Notes.desktop";
    const auto environment = testing::programHome(
        root, {{notes.filename().string(),
                "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n"}});
    const auto database = (root / "data/Kelto/kelto.sqlite").string();
    const auto output = root / "kelto.log";
    auto recorded = [&](const std::vector<RecordedSegment>& expected) {
        return testing::recordedAtLast(database, expected);
    };
    auto failure = [&] {
        return fileContents(output) + fileContents(desktop.log()) +
               ::testing::PrintToString(recordedSegments(database));
    };

    const auto windowEnvironment = testing::gtkWindowEnvironment(environment);
    // Launched from its desktop file as the shell's launcher does: the variables name the
    // file and the process they were meant for.
    auto launchedEnvironment = windowEnvironment;
    launchedEnvironment.push_back("GIO_LAUNCHED_DESKTOP_FILE=" + notes.string());
    desktop.launch({"sh", "-c", "GIO_LAUNCHED_DESKTOP_FILE_PID=$$ exec \"$@\"", "sh", "zenity",
                    "--info", "--title=Shopping list", "--text=Milk"},
                   launchedEnvironment);

    auto programEnvironment = environment;
    programEnvironment.push_back("QT_QPA_PLATFORM=offscreen");
    auto& kelto = desktop.launch({KELTO_PROGRAM}, programEnvironment, output);
    ASSERT_TRUE(kelto.started());
    ASSERT_TRUE(recorded({{"org.example.Notes", "Shopping list"}})) << failure();

    // A new window is activated as it maps.
    desktop.launch({"zenity", "--info", "--title=Build log", "--text=Done"}, windowEnvironment);
    ASSERT_TRUE(recorded({{"org.example.Notes", "Shopping list"}, {"zenity", "Build log"}}))
        << failure();

    ASSERT_TRUE(desktop.pressKeys({GnomeShellDesktop::kAlt, GnomeShellDesktop::kEscape}));
    EXPECT_TRUE(recorded({{"org.example.Notes", "Shopping list"},
                          {"zenity", "Build log"},
                          {"org.example.Notes", "Shopping list"}}))
        << failure();
    EXPECT_NE(fileContents(output).find("Front windows come from the accessibility bus's active "
                                        "frame, idle time from org.gnome.Mutter.IdleMonitor"),
              std::string::npos)
        << fileContents(output);
    EXPECT_EQ(kelto.terminate(), 0) << fileContents(output);
}

// The program started on the desktop with its own home, where zenity's "Shopping list" is to be
// seen; `extra` adds to the program's environment.
class ProgramOnTheShell {
public:
    explicit ProgramOnTheShell(GnomeShellDesktop& desktop) : desktop_(desktop) {
        environment_ = testing::programHome(root_, {});
        desktop_.launch({"zenity", "--info", "--title=Shopping list", "--text=Milk"},
                        testing::gtkWindowEnvironment(environment_));
    }

    // Whether the program started and said it found no source of front windows.
    bool startsSeeingNothing(const std::vector<std::string>& extra) {
        auto environment = environment_;
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        environment.insert(environment.end(), extra.begin(), extra.end());
        program_ = &desktop_.launch({KELTO_PROGRAM}, environment, output_);
        return program_->started() && testing::waitUntil([&] {
                   return fileContents(output_).find("Front windows come from nothing") !=
                          std::string::npos;
               });
    }

    bool recordsTheWindow() const {
        return testing::recordedAtLast(database_, {{"zenity", "Shopping list"}});
    }

    std::optional<int> quit() { return program_->terminate(); }

    std::string output() const {
        return fileContents(output_) + fileContents(desktop_.log()) +
               ::testing::PrintToString(recordedSegments(database_));
    }

private:
    GnomeShellDesktop& desktop_;
    QTemporaryDir home_;
    std::filesystem::path root_ = home_.path().toStdString();
    std::string database_ = (root_ / "data/Kelto/kelto.sqlite").string();
    std::filesystem::path output_ = root_ / "kelto.log";
    std::vector<std::string> environment_;
    testing::ChildProgram* program_ = nullptr;
};

// A shell that names itself on the session bus only after the program started: the program,
// which found no source of front windows then, takes the shell's once the name comes. The
// program has a session bus of its own, where the test gives the name once the program has
// chosen, and is told the shell's accessibility bus directly.
TEST(GnomeRecording, TakesTheShellsWindowsWhenItsNameComesLate) {
    // Outlives the desktop, which ends the program.
    testing::DBusDaemon programBus;
    GnomeShellDesktop desktop(KELTO_STAND_IN_LOGIN1);
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    if (programBus.address().empty()) GTEST_SKIP() << programBus.problem();
    if (!testing::findProgram("zenity")) GTEST_SKIP() << "zenity is not installed";
    ProgramOnTheShell program(desktop);

    auto shellSession = testing::ownConnection(desktop.busAddress(), "shell-session");
    const QDBusReply<QString> accessibilityBus = shellSession.call(QDBusMessage::createMethodCall(
        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
    QDBusConnection::disconnectFromBus(shellSession.name());
    ASSERT_TRUE(accessibilityBus.isValid()) << accessibilityBus.error().message().toStdString();
    ASSERT_TRUE(program.startsSeeingNothing(
        {"DBUS_SESSION_BUS_ADDRESS=" + programBus.address(),
         "AT_SPI_BUS_ADDRESS=" + accessibilityBus.value().toStdString()}))
        << program.output();

    auto shell = testing::ownConnection(programBus.address(), "late-shell");
    ASSERT_TRUE(shell.registerService("org.gnome.Shell"));
    EXPECT_TRUE(program.recordsTheWindow()) << program.output();
    EXPECT_EQ(program.quit(), 0) << program.output();
    QDBusConnection::disconnectFromBus(shell.name());
}

// A shell too busy to answer while the program starts (stopped here): the program, which found
// no compositor then, takes the shell's windows once the shell answers.
TEST(GnomeRecording, TakesTheShellsWindowsWhenItAnswersLate) {
    GnomeShellDesktop desktop(KELTO_STAND_IN_LOGIN1);
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    if (!testing::findProgram("zenity")) GTEST_SKIP() << "zenity is not installed";
    ProgramOnTheShell program(desktop);

    ASSERT_TRUE(desktop.holdShell(true));
    const bool seesNothing = program.startsSeeingNothing({});
    ASSERT_TRUE(desktop.holdShell(false));
    ASSERT_TRUE(seesNothing) << program.output();
    EXPECT_TRUE(program.recordsTheWindow()) << program.output();
    EXPECT_NE(program.output().find("Front windows come from the accessibility bus's active "
                                    "frame, idle time from org.gnome.Mutter.IdleMonitor"),
              std::string::npos)
        << program.output();
    EXPECT_EQ(program.quit(), 0) << program.output();
}

}  // namespace
}  // namespace kelto
