#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "recorded_segments.h"
#include "support/kwin_desktop.h"

namespace kelto {
namespace {

using testing::fileContents;
using testing::RecordedSegment;
using testing::recordedSegments;

// The real program on a headless KWin, shown through no display of its own: the script it
// gives KWin reports the native GTK window in front by its app id and title, follows KWin's
// activations, and what the program saved before a SIGKILL stays.
TEST(KWinRecording, RecordsTheFrontWindowThroughItsScriptAndSwitchesWithIt) {
    testing::KWinDesktop desktop;
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();

    QTemporaryDir home;
    const std::filesystem::path root = home.path().toStdString();
    const auto environment = testing::programHome(
        root, {{"org.example.Lists.desktop",
                "[Desktop Entry]\nType=Application\nName=Lists\nExec=lists\n"}});
    const auto database = (root / "data/Kelto/kelto.sqlite").string();
    const auto output = root / "kelto.log";
    auto recorded = [&](const std::vector<RecordedSegment>& expected) {
        return testing::recordedAtLast(database, expected);
    };
    auto logs = [&] {
        return fileContents(output) + fileContents(desktop.log()) +
               ::testing::PrintToString(recordedSegments(database));
    };

    // GTK takes the app id from the program's name.
    const auto dialogEnvironment = testing::gtkWindowEnvironment(environment);
    desktop.launch({"zenity", "--name=org.example.Lists", "--info", "--title=Shopping list",
                    "--text=Milk"},
                   dialogEnvironment);
    auto programEnvironment = environment;
    programEnvironment.push_back("QT_QPA_PLATFORM=offscreen");
    auto& kelto = desktop.launch({KELTO_PROGRAM}, programEnvironment, output);
    ASSERT_TRUE(kelto.started());
    ASSERT_TRUE(recorded({{"org.example.Lists", "Shopping list"}})) << logs();

    // A new window is activated: it has no desktop file, so its app id is zenity's own.
    desktop.launch({"zenity", "--info", "--title=Build log", "--text=Done"},
                   dialogEnvironment);
    ASSERT_TRUE(recorded({{"org.example.Lists", "Shopping list"}, {"zenity", "Build log"}}))
        << logs();

    ASSERT_TRUE(desktop.activate("Shopping list"));
    ASSERT_TRUE(recorded({{"org.example.Lists", "Shopping list"},
                          {"zenity", "Build log"},
                          {"org.example.Lists", "Shopping list"}}))
        << logs();

    // What was saved stays when the program is killed outright.
    kelto.signal(SIGKILL);
    EXPECT_EQ(kelto.exitCode(), std::nullopt);
    EXPECT_EQ(recordedSegments(database).size(), 3u);
    EXPECT_NE(fileContents(output).find("Front windows come from a KWin script"),
              std::string::npos)
        << fileContents(output);
}

}  // namespace
}  // namespace kelto
