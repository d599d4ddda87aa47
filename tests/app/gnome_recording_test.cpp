#include <gtest/gtest.h>

#include <QTemporaryDir>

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

}  // namespace
}  // namespace kelto
