#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "recorded_segments.h"
#include "support/sway_desktop.h"

namespace kelto {
namespace {

using testing::fileContents;
using testing::RecordedSegment;
using testing::recordedSegments;

// The real program on a headless Sway, shown through no display of its own: it records the
// native Wayland window in front by its app id and title, follows the compositor's focus, and
// what it saved before a SIGKILL stays.
TEST(SwayRecording, RecordsTheFrontWindowAndSwitchesWithIt) {
    testing::SwayDesktop desktop;
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();

    QTemporaryDir home;
    const std::filesystem::path root = home.path().toStdString();
    const auto environment = testing::programHome(
        root, {{"org.example.Notes.desktop",
                "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n"}});
    const auto database = (root / "data/Kelto/kelto.sqlite").string();
    auto focused = [&](const std::string& title) {
        auto tree = desktop.tree();
        if (!tree) return false;
        // The focused window's name follows its "focused": true in sway's tree.
        auto at = tree->find("\"name\": \"" + title + "\"");
        auto focus = tree->rfind("\"focused\": true", at);
        return at != std::string::npos && focus != std::string::npos &&
               tree->find("\"name\"", focus) == at;
    };
    const auto output = root / "kelto.log";
    auto recorded = [&](const std::vector<RecordedSegment>& expected) {
        return testing::recordedAtLast(database, expected);
    };

    desktop.launch({"foot", "--app-id=org.example.Notes", "--title=Shopping list", "--",
                    "sleep", "600"},
                   environment);
    ASSERT_TRUE(testing::waitUntil([&] { return focused("Shopping list"); }))
        << fileContents(desktop.log());

    auto programEnvironment = environment;
    programEnvironment.push_back("QT_QPA_PLATFORM=offscreen");
    auto& kelto = desktop.launch({KELTO_PROGRAM}, programEnvironment, output);
    ASSERT_TRUE(kelto.started());
    ASSERT_TRUE(recorded({{"org.example.Notes", "Shopping list"}}))
        << fileContents(output) << ::testing::PrintToString(recordedSegments(database));

    // A new window takes the focus: it has no desktop file, so its app id is foot's own.
    desktop.launch({"foot", "--title=Build log", "--", "sleep", "600"}, environment);
    ASSERT_TRUE(testing::waitUntil([&] { return focused("Build log"); }));
    ASSERT_TRUE(recorded({{"org.example.Notes", "Shopping list"}, {"foot", "Build log"}}))
        << fileContents(output) << ::testing::PrintToString(recordedSegments(database));

    ASSERT_TRUE(desktop.command("[app_id=org.example.Notes] focus"));
    ASSERT_TRUE(recorded({{"org.example.Notes", "Shopping list"},
                          {"foot", "Build log"},
                          {"org.example.Notes", "Shopping list"}}))
        << fileContents(output) << ::testing::PrintToString(recordedSegments(database));

    // What was saved stays when the program is killed outright.
    kelto.signal(SIGKILL);
    EXPECT_EQ(kelto.exitCode(), std::nullopt);
    EXPECT_EQ(recordedSegments(database).size(), 3u);
    EXPECT_NE(fileContents(output).find("Front windows come from the compositor's toplevel list"),
              std::string::npos)
        << fileContents(output);
}

}  // namespace
}  // namespace kelto
