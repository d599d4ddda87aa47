#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QTemporaryDir>

#include <algorithm>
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

// The real program on a desktop with a tray, in a home of its own, with its settings opened
// from the tray menu.
class ProgramWithSettings {
public:
    ProgramWithSettings(const DesktopFixture& desktop, const std::vector<std::string>& extra = {})
        : desktop_(desktop) {
        std::filesystem::create_directories(root / "config/Kelto");
        std::filesystem::create_directories(root / "run");
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
        std::ofstream(root / "config/Kelto/Kelto.conf") << "[General]\nonboarding.completed=true\n";
        std::vector<std::string> variables = {"HOME=" + root.string(),
                                              "XDG_DATA_HOME=" + (root / "data").string(),
                                              "XDG_CONFIG_HOME=" + (root / "config").string(),
                                              "XDG_RUNTIME_DIR=" + (root / "run").string()};
        variables.insert(variables.end(), extra.begin(), extra.end());
        environment = desktop.environment(variables);
        kelto = std::make_unique<testing::ChildProgram>(std::vector<std::string>{KELTO_PROGRAM},
                                                        environment, log.string());
    }

    // The program's shown windows of that title.
    std::vector<unsigned long> windows(const std::string& title) const {
        std::vector<unsigned long> found;
        for (auto id : shown()) {
            auto name = desktop_.xdotool({"getwindowname", std::to_string(id)});
            if (name && *name == title + "\n") found.push_back(id);
        }
        return found;
    }
    std::vector<unsigned long> shown() const {
        return desktop_.search({"--onlyvisible", "--classname", "kelto"});
    }
    bool keys(const std::vector<std::string>& names) const {
        std::vector<std::string> arguments = {"key", "--delay", "150"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        return desktop_.xdotool(arguments).has_value();
    }
    // Clicks a point inside the settings window, as it is laid out on this display.
    bool clickAt(int x, int y) const {
        return desktop_
            .xdotool({"mousemove", "--window", std::to_string(settings), std::to_string(x),
                      std::to_string(y), "sleep", "0.1", "click", "1"})
            .has_value();
    }

    // The tray menu holds the popover's rows: "Open Kelto", then "Settings…".
    void openSettings() {
        ASSERT_TRUE(kelto->started());
        std::optional<DesktopFixture::Geometry> icon;
        ASSERT_TRUE(waitUntil([&] {
            for (auto id : windows("Kelto")) {
                auto g = desktop_.geometry(id);
                if (g && g->width <= 32 && g->height <= 32 && g->y < 24) icon = g;
            }
            return icon.has_value();
        })) << testing::fileContents(log);
        const auto shownWithoutMenu = shown().size();
        ASSERT_TRUE(desktop_.click(icon->x + icon->width / 2, icon->y + icon->height / 2, 3));
        ASSERT_TRUE(waitUntil([&] { return shown().size() > shownWithoutMenu; }));
        ASSERT_TRUE(keys({"Down", "Down", "Return"}));
        ASSERT_TRUE(waitUntil([&] {
            auto found = windows("Settings");
            if (!found.empty()) settings = found.front();
            return settings != 0;
        })) << testing::fileContents(log);
        ASSERT_TRUE(desktop_.xdotool({"windowactivate", "--sync", std::to_string(settings)}));
    }

    QTemporaryDir home;
    const std::filesystem::path root = home.path().toStdString();
    const std::filesystem::path log = root / "kelto.log";
    std::vector<std::string> environment;
    std::unique_ptr<testing::ChildProgram> kelto;
    unsigned long settings = 0;

private:
    const DesktopFixture& desktop_;
};

// The real program on a desktop with a tray: its settings open from the tray, every tab shows,
// and the login switch writes the desktop's autostart entry. Each tab is saved as a PNG in
// settings-desktop/ beside the test.
TEST(SettingsDesktop, OpensFromTheTrayShowsEveryTabAndWritesTheAutostartEntry) {
    DesktopFixture desktop({});
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    ProgramWithSettings program(desktop);
    program.openSettings();
    if (HasFatalFailure()) return;
    const auto& root = program.root;
    const auto& log = program.log;
    const auto& environment = program.environment;
    auto& kelto = *program.kelto;
    const unsigned long settings = program.settings;
    auto geometry = desktop.geometry(settings);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 600);
    EXPECT_EQ(geometry->height, 560);
    auto clickAt = [&](int x, int y) { return program.clickAt(x, y); };

    // The switch "Open Kelto at login" and the five tabs.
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
            return testing::outputOf({KELTO_GRAB_WINDOW, std::to_string(settings), file.string()},
                                     environment) &&
                   std::filesystem::exists(file) && !pictures.contains(testing::fileContents(file));
        });
        ASSERT_TRUE(grabbed) << file;
        pictures.insert(testing::fileContents(file));
        EXPECT_EQ(desktop.geometry(settings)->width, 600);
        EXPECT_EQ(desktop.geometry(settings)->height, 560);
    }
    EXPECT_EQ(pictures.size(), 5u);  // every tab showed something of its own
    EXPECT_EQ(kelto.terminate(), 0) << testing::fileContents(log);
}

// The values of the ignore rules stored, in lower case.
std::string ignoredValues(const std::filesystem::path& root) {
    SQLite::Database db((root / "data/Kelto/kelto.sqlite").string(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT lower(value) FROM ignore_rule");
    std::string values;
    while (query.executeStep()) values += query.getColumn(0).getString() + "\n";
    return values;
}

// With other programs' windows on the desktop, Settings → Ignore → Add → "Running App" opens on
// an entry for each of their apps however it is reached: by the pointer resting on it, by the
// Right key and by a click; an entry chosen by the keyboard or the pointer ignores its app.
TEST(SettingsDesktop, TheRunningAppSubmenuOffersTheAppsOfTheWindowsShown) {
    DesktopFixture desktop({});
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    if (!testing::findProgram("xmessage") || !testing::findProgram("zenity")) {
        GTEST_SKIP() << "xmessage or zenity is not installed";
    }
    desktop.launch({"xmessage", "-geometry", "+20+560", "First note"});
    desktop.launch({"xmessage", "-geometry", "+20+660", "Second note"});
    desktop.launch({"zenity", "--info", "--text", "A dialog"}, {"GDK_BACKEND=x11"});
    ASSERT_TRUE(waitUntil([&] {
        return desktop.search({"--onlyvisible", "--class", "Xmessage"}).size() == 2 &&
               !desktop.search({"--onlyvisible", "--class", "Zenity"}).empty();
    }));

    ProgramWithSettings program(desktop);
    program.openSettings();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(program.clickAt(256, 21));  // the Ignore tab

    // A window of the program that was not shown before, once one is.
    auto newWindow = [&](const std::vector<unsigned long>& before) {
        std::optional<DesktopFixture::Geometry> found;
        waitUntil([&] {
            for (auto id : program.shown()) {
                if (std::find(before.begin(), before.end(), id) == before.end()) {
                    found = desktop.geometry(id);
                }
            }
            return found.has_value();
        });
        return found;
    };
    // The entries are Xmessage and Zenity, in this order.
    const std::string ways[] = {"pointer", "Right key", "click"};
    for (const auto& way : ways) {
        SCOPED_TRACE(way);
        const auto withoutMenus = program.shown();
        ASSERT_TRUE(program.clickAt(549, 70));  // "Add"
        auto menu = newWindow(withoutMenus);
        ASSERT_TRUE(menu) << testing::fileContents(program.log);
        const auto withMenu = program.shown();
        // "Running App" is the menu's first entry.
        const int x = menu->x + menu->width / 3, y = menu->y + 11;
        if (way == "pointer") {
            ASSERT_TRUE(
                desktop.xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.1",
                                 "mousemove", std::to_string(x + 4), std::to_string(y)}));
        } else if (way == "Right key") {
            ASSERT_TRUE(program.keys({"Down", "Right"}));
        } else {
            ASSERT_TRUE(desktop.click(x, y));
        }
        auto submenu = newWindow(withMenu);
        ASSERT_TRUE(submenu) << testing::fileContents(program.log);
        // Two entries, not one line saying that none runs.
        EXPECT_GE(submenu->height, 36);
        if (way == "Right key") {
            ASSERT_TRUE(program.keys({"Return"}));  // the first entry
        } else if (way == "click") {
            ASSERT_TRUE(desktop.click(submenu->x + submenu->width / 2,
                                      submenu->y + submenu->height * 3 / 4));
        } else {
            ASSERT_TRUE(program.keys({"Escape", "Escape"}));
        }
        ASSERT_TRUE(waitUntil([&] { return program.shown().size() == withoutMenus.size(); }));
    }
    ASSERT_TRUE(waitUntil([&] {
        const auto values = ignoredValues(program.root);
        return values.find("xmessage\n") != std::string::npos &&
               values.find("zenity\n") != std::string::npos;
    })) << ignoredValues(program.root);
    EXPECT_EQ(program.kelto->terminate(), 0) << testing::fileContents(program.log);
}

}  // namespace
}  // namespace kelto
