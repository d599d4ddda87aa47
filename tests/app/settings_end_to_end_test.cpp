#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "support/desktop_fixture.h"
#include "support/file_contents.h"

namespace kelto {
namespace {

using namespace std::chrono_literals;
using testing::DesktopFixture;
using testing::waitUntil;

// The real program on a desktop with a tray: its settings open from the tray, every tab shows,
// and the login switch writes the desktop's autostart entry. Each tab is saved as a PNG in
// settings-desktop/ beside the test.
TEST(SettingsDesktop, OpensFromTheTrayShowsEveryTabAndWritesTheAutostartEntry) {
    DesktopFixture desktop({});
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    QTemporaryDir home;
    const std::filesystem::path root = home.path().toStdString();
    std::filesystem::create_directories(root / "config/Kelto");
    std::filesystem::create_directories(root / "run");
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    std::ofstream(root / "config/Kelto/Kelto.conf") << "[General]\nonboarding.completed=true\n";
    const auto environment =
        desktop.environment({"HOME=" + root.string(), "XDG_DATA_HOME=" + (root / "data").string(),
                             "XDG_CONFIG_HOME=" + (root / "config").string(),
                             "XDG_RUNTIME_DIR=" + (root / "run").string()});
    const auto log = root / "kelto.log";
    testing::ChildProgram kelto({KELTO_PROGRAM}, environment, log.string());
    ASSERT_TRUE(kelto.started());

    auto windows = [&](const std::string& title) {
        std::vector<unsigned long> found;
        for (auto id : desktop.search({"--onlyvisible", "--classname", "kelto"})) {
            auto name = desktop.xdotool({"getwindowname", std::to_string(id)});
            if (name && *name == title + "\n") found.push_back(id);
        }
        return found;
    };
    auto keys = [&](const std::vector<std::string>& names) {
        std::vector<std::string> arguments = {"key", "--delay", "150"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        return desktop.xdotool(arguments).has_value();
    };
    std::optional<DesktopFixture::Geometry> icon;
    ASSERT_TRUE(waitUntil([&] {
        for (auto id : windows("Kelto")) {
            auto g = desktop.geometry(id);
            if (g && g->width <= 32 && g->height <= 32 && g->y < 24) icon = g;
        }
        return icon.has_value();
    })) << testing::fileContents(log);

    // The tray menu holds the popover's rows: "Open Kelto", then "Settings…".
    const auto shownWithoutMenu = desktop.search({"--onlyvisible", "--classname", "kelto"}).size();
    ASSERT_TRUE(desktop.click(icon->x + icon->width / 2, icon->y + icon->height / 2, 3));
    ASSERT_TRUE(waitUntil([&] {
        return desktop.search({"--onlyvisible", "--classname", "kelto"}).size() > shownWithoutMenu;
    }));
    ASSERT_TRUE(keys({"Down", "Down", "Return"}));
    std::optional<unsigned long> settings;
    ASSERT_TRUE(waitUntil([&] {
        auto found = windows("Settings");
        if (!found.empty()) settings = found.front();
        return settings.has_value();
    })) << testing::fileContents(log);
    auto geometry = desktop.geometry(*settings);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 600);
    EXPECT_EQ(geometry->height, 560);
    ASSERT_TRUE(desktop.xdotool({"windowactivate", "--sync", std::to_string(*settings)}));

    // Points inside the window, as it is laid out on this display: the switch "Open Kelto at
    // login" and the five tabs.
    auto clickAt = [&](int x, int y) {
        return desktop
            .xdotool({"mousemove", "--window", std::to_string(*settings), std::to_string(x),
                      std::to_string(y), "sleep", "0.1", "click", "1"})
            .has_value();
    };
    const auto autostart = root / "config/autostart/kelto.desktop";
    EXPECT_FALSE(std::filesystem::exists(autostart));
    ASSERT_TRUE(clickAt(47, 167));
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(autostart); }))
        << testing::fileContents(log);
    EXPECT_NE(testing::fileContents(autostart).find("Exec=" + std::string(KELTO_PROGRAM)),
              std::string::npos)
        << testing::fileContents(autostart);

    const std::filesystem::path shots = "settings-desktop";
    std::filesystem::create_directories(shots);
    const char* const names[] = {"general", "work-hours", "ignore", "calendar", "privacy"};
    const int tabCentres[] = {55, 160, 256, 347, 462};
    std::set<std::string> pictures;
    for (int tab = 0; tab < 5; ++tab) {
        ASSERT_TRUE(clickAt(tabCentres[tab], 21));
        const auto file = shots / (std::to_string(tab + 1) + "-" + names[tab] + ".png");
        // Once the tab has drawn something none before showed.
        const bool grabbed = waitUntil([&] {
            return testing::outputOf({KELTO_GRAB_WINDOW, std::to_string(*settings), file.string()},
                                     environment) &&
                   std::filesystem::exists(file) &&
                   !pictures.contains(testing::fileContents(file));
        });
        ASSERT_TRUE(grabbed) << file;
        pictures.insert(testing::fileContents(file));
        EXPECT_EQ(desktop.geometry(*settings)->width, 600);
        EXPECT_EQ(desktop.geometry(*settings)->height, 560);
    }
    EXPECT_EQ(pictures.size(), 5u);  // every tab showed something of its own
    EXPECT_EQ(kelto.terminate(), 0) << testing::fileContents(log);
}

}  // namespace
}  // namespace kelto
