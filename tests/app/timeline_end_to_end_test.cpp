#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/desktop_fixture.h"
#include "support/file_contents.h"

namespace kelto {
namespace {

using namespace std::chrono_literals;
using testing::DesktopFixture;
using testing::waitUntil;

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The real program on a desktop without a tray host (so its main window opens at start, on the
// Timeline section) records another program's window in front; the timeline then shows a block
// for it, read as the block's accessible name over the accessibility bus.
TEST(TimelineProgram, ShowsABlockForTheFrontWindowAfterAFlush) {
    DesktopFixture desktop({.tray = false, .accessibilityBus = true});
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    QTemporaryDir home;
    const std::filesystem::path root = home.path().toStdString();
    std::filesystem::create_directories(root / "config/Kelto");
    std::filesystem::create_directories(root / "run");
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    std::ofstream(root / "config/Kelto/Kelto.conf")
        << "[General]\nonboarding.completed=true\ntracking.samplingInterval=1\n"
           "tracking.minimumSegmentSeconds=1\n";
    const auto environment = desktop.environment(
        {"HOME=" + root.string(), "XDG_DATA_HOME=" + (root / "data").string(),
         "XDG_CONFIG_HOME=" + (root / "config").string(),
         "XDG_RUNTIME_DIR=" + (root / "run").string(), "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"});

    const auto log = root / "kelto.log";
    testing::ChildProgram kelto({KELTO_PROGRAM}, environment, log.string());
    ASSERT_TRUE(kelto.started());
    auto titles = [&] {
        std::string all;
        for (auto id : desktop.search({"--onlyvisible", "--classname", "kelto"})) {
            all += desktop.xdotool({"getwindowname", std::to_string(id)}).value_or("?\n");
        }
        return all;
    };
    ASSERT_TRUE(waitUntil([&] { return titles().find("Timeline\n") != std::string::npos; }))
        << titles() << testing::fileContents(log);

    testing::ChildProgram other({"xmessage", "-name", "notes", "-geometry", "400x200+700+500",
                                 "Another program"},
                                desktop.environment());
    std::vector<unsigned long> otherWindow;
    ASSERT_TRUE(waitUntil([&] {
        otherWindow = desktop.search({"--onlyvisible", "--classname", "notes"});
        return !otherWindow.empty();
    }));
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", std::to_string(otherWindow.front())}));

    // Blocks are named "<app>, <context>, <start>–<end> (<recorded>)", app and context each in a
    // first-strong isolate (U+2068 … U+2069). The open activity is
    // written at the latest one flush interval (30 s) after it began; the wait is a safety net.
    std::string names;
    const bool shown = waitUntil(
        [&] {
            names = testing::outputOf({KELTO_ACCESSIBLE_NAMES, "Kelto"}, desktop.environment())
                        .value_or("");
            return lowered(names).find("\n\u2068xmessage\u2069, ") != std::string::npos;
        },
        90s);
    EXPECT_TRUE(shown) << names << testing::fileContents(log);
    EXPECT_EQ(kelto.terminate(), 0) << testing::fileContents(log);
}

}  // namespace
}  // namespace kelto
