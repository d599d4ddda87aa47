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

// A shell that names itself on the session bus only after the program started: the program,
// which found no source of front windows then, takes the shell's once the name comes. The
// program has a session bus of its own, where the test gives the name when the program has
// made its choice, and is told the shell's accessibility bus directly.
TEST(GnomeRecording, TakesTheShellsWindowsWhenItsNameComesLate) {
    // Outlives the desktop, which ends the program.
    testing::DBusDaemon programBus;
    GnomeShellDesktop desktop(KELTO_STAND_IN_LOGIN1);
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    if (programBus.address().empty()) GTEST_SKIP() << programBus.problem();
    if (!testing::findProgram("zenity")) GTEST_SKIP() << "zenity is not installed";

    QTemporaryDir home;
    const std::filesystem::path root = home.path().toStdString();
    const auto environment = testing::programHome(root, {});
    const auto database = (root / "data/Kelto/kelto.sqlite").string();
    const auto output = root / "kelto.log";
    desktop.launch({"zenity", "--info", "--title=Shopping list", "--text=Milk"},
                   testing::gtkWindowEnvironment(environment));

    auto shellSession = testing::ownConnection(desktop.busAddress(), "shell-session");
    const QDBusReply<QString> accessibilityBus = shellSession.call(QDBusMessage::createMethodCall(
        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
    ASSERT_TRUE(accessibilityBus.isValid()) << accessibilityBus.error().message().toStdString();

    auto programEnvironment = environment;
    programEnvironment.insert(
        programEnvironment.end(),
        {"QT_QPA_PLATFORM=offscreen", "DBUS_SESSION_BUS_ADDRESS=" + programBus.address(),
         "AT_SPI_BUS_ADDRESS=" + accessibilityBus.value().toStdString()});
    auto& kelto = desktop.launch({KELTO_PROGRAM}, programEnvironment, output);
    ASSERT_TRUE(kelto.started());
    ASSERT_TRUE(testing::waitUntil([&] {
        return fileContents(output).find("Front windows come from nothing") != std::string::npos;
    })) << fileContents(output);

    auto shell = testing::ownConnection(programBus.address(), "late-shell");
    ASSERT_TRUE(shell.registerService("org.gnome.Shell"));
    EXPECT_TRUE(testing::recordedAtLast(database, {{"zenity", "Shopping list"}}))
        << fileContents(output) << fileContents(desktop.log())
        << ::testing::PrintToString(recordedSegments(database));
    EXPECT_EQ(kelto.terminate(), 0) << fileContents(output);
    QDBusConnection::disconnectFromBus(shell.name());
    QDBusConnection::disconnectFromBus(shellSession.name());
}

}  // namespace
}  // namespace kelto
