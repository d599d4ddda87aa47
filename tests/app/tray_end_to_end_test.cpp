#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/cpu_wait.h"
#include "support/desktop_fixture.h"
#include "support/file_contents.h"

namespace kelto {
namespace {

using namespace std::chrono_literals;
using testing::DesktopFixture;
using testing::waitUntil;

struct Segment {
    std::string appID;
    double end;
};

// The newest stored segment; none until there is one.
std::optional<Segment> lastSegment(const std::filesystem::path& database) {
    try {
        SQLite::Database db(database.string(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT app_id, ended_at FROM activity_segment WHERE deleted = 0 "
                                "ORDER BY ended_at DESC LIMIT 1");
        if (!query.executeStep()) return std::nullopt;
        return Segment{query.getColumn(0).getString(), query.getColumn(1).getDouble()};
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
}

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The real program on a desktop with a window manager and a tray host, driven as a user would:
// the first-run setup by keyboard, the tray icon by mouse, its menu by keyboard, a second
// start, and Quit, with another program's window in front meanwhile.
class TrayProgram : public ::testing::Test {
protected:
    virtual DesktopFixture::Options options() const { return {}; }
    // Lines added to the program's settings.
    virtual std::string settings() const { return {}; }
    // Where the program finds the desktop files of the applications it records.
    virtual std::string dataFolders() const {
        const char* folders = std::getenv("XDG_DATA_DIRS");
        return std::string("XDG_DATA_DIRS=") + (folders ? folders : "/usr/local/share:/usr/share");
    }

    void SetUp() override {
        desktop_ = std::make_unique<DesktopFixture>(options());
        if (!desktop_->ready()) GTEST_SKIP() << desktop_->problem();
        root_ = home_.path().toStdString();
        std::filesystem::create_directories(root_ / "config/Kelto");
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
        std::ofstream(root_ / "config/Kelto/Kelto.conf")
            << "[General]\ntracking.samplingInterval=1\ntracking.minimumSegmentSeconds=1\n"
            << settings();
        environment_ = desktop_->environment({"HOME=" + root_.string(),
                                              "XDG_DATA_HOME=" + (root_ / "data").string(),
                                              "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                                              "XDG_RUNTIME_DIR=" + (root_ / "run").string(),
                                              dataFolders()});
    }

    // The visible windows of the program with this title (the tray icon and the popover are
    // titled "Kelto" too).
    std::vector<unsigned long> windows(const std::string& title) const {
        std::vector<unsigned long> found;
        for (auto id : desktop_->search({"--onlyvisible", "--classname", "kelto"})) {
            auto name = desktop_->xdotool({"getwindowname", std::to_string(id)});
            if (name && *name == title + "\n") found.push_back(id);
        }
        return found;
    }
    std::optional<unsigned long> window(const std::string& title) const {
        auto found = windows(title);
        if (found.empty()) return std::nullopt;
        return found.front();
    }
    // The tray icon: the program's small window docked at the top right.
    std::optional<DesktopFixture::Geometry> trayIcon() const {
        for (auto id : windows("Kelto")) {
            auto g = desktop_->geometry(id);
            if (g && g->width <= 32 && g->height <= 32 && g->y < 24) return g;
        }
        return std::nullopt;
    }
    std::optional<DesktopFixture::Geometry> popover() const {
        for (auto id : windows("Kelto")) {
            auto g = desktop_->geometry(id);
            if (g && g->width > 100) return g;
        }
        return std::nullopt;
    }
    std::optional<std::string> activeWindowTitle() const {
        auto name = desktop_->xdotool({"getactivewindow", "getwindowname"});
        if (!name) return std::nullopt;
        return name->substr(0, name->find('\n'));
    }
    bool activate(unsigned long id) const {
        return desktop_->xdotool({"windowactivate", "--sync", std::to_string(id)}).has_value();
    }
    bool keys(const std::vector<std::string>& names) const {
        std::vector<std::string> arguments = {"key", "--delay", "150"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        return desktop_->xdotool(arguments).has_value();
    }
    // How many of the program's windows are shown.
    std::size_t shownWindows() const {
        return desktop_->search({"--onlyvisible", "--classname", "kelto"}).size();
    }
    // Opens the tray menu with a right click on the icon; whether it showed.
    bool openTrayMenu(const DesktopFixture::Geometry& icon) {
        const auto before = shownWindows();
        return desktop_->click(icon.x + icon.width / 2, icon.y + icon.height / 2, 3) &&
               waitUntil([&] { return shownWindows() > before; });
    }
    // The tray menu by keyboard: "Down" steps from the top, "Up" from the bottom.
    bool trayMenu(const DesktopFixture::Geometry& icon, const std::vector<std::string>& steps) {
        if (!openTrayMenu(icon)) return false;
        auto all = steps;
        all.push_back("Return");
        return keys(all);
    }

    QTemporaryDir home_;
    std::filesystem::path root_;
    std::unique_ptr<DesktopFixture> desktop_;
    std::vector<std::string> environment_;
};

TEST_F(TrayProgram, LivesInTheTrayOpensItsWindowsHandsOverASecondStartAndSavesOnQuit) {
    testing::ChildProgram other({"xmessage", "-name", "notes", "-geometry", "400x200+100+300",
                                 "Another program"},
                                desktop_->environment());
    std::optional<unsigned long> otherWindow;
    ASSERT_TRUE(waitUntil([&] {
        auto found = desktop_->search({"--onlyvisible", "--classname", "notes"});
        if (!found.empty()) otherWindow = found.front();
        return otherWindow.has_value();
    }));
    ASSERT_TRUE(activate(*otherWindow));

    const auto log = root_ / "kelto.log";
    testing::ChildProgram kelto({KELTO_PROGRAM}, environment_, log.string());
    ASSERT_TRUE(kelto.started());

    // 1. The icon docks in the tray, and a fresh profile gets the setup, finished by keyboard.
    std::optional<DesktopFixture::Geometry> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon()).has_value(); }))
        << testing::fileContents(log);
    std::optional<unsigned long> onboarding;
    ASSERT_TRUE(waitUntil([&] { return (onboarding = window("Welcome to Kelto")).has_value(); }));
    ASSERT_TRUE(activate(*onboarding));
    ASSERT_TRUE(keys({"Return", "Return", "Return", "Return", "Return", "Return"}));
    ASSERT_TRUE(waitUntil([&] { return !window("Welcome to Kelto"); }));
    // Saved off the window's thread, a moment later.
    EXPECT_TRUE(waitUntil([&] {
        return testing::fileContents(root_ / "config/Kelto/Kelto.conf")
                   .find("onboarding.completed=true") != std::string::npos;
    }));

    // 2. A click on the icon opens the popover under it, on screen; Escape closes it.
    ASSERT_TRUE(activate(*otherWindow));
    ASSERT_TRUE(desktop_->click(icon->x + icon->width / 2, icon->y + icon->height / 2));
    std::optional<DesktopFixture::Geometry> opened;
    ASSERT_TRUE(waitUntil([&] { return (opened = popover()).has_value(); }));
    EXPECT_GE(opened->y, icon->y + icon->height);
    EXPECT_LT(opened->y, icon->y + icon->height + 16);
    EXPECT_LE(opened->x, icon->x);
    EXPECT_GE(opened->x + opened->width, icon->x + icon->width);
    EXPECT_LE(opened->x + opened->width, 1280);
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(waitUntil([&] { return !popover(); }));

    //    The tray menu holds the popover's rows: "Open Kelto", then "Settings…".
    ASSERT_TRUE(trayMenu(*icon, {"Down"}));
    std::optional<unsigned long> mainWindow;
    ASSERT_TRUE(waitUntil([&] { return (mainWindow = window("Timeline")).has_value(); }));
    ASSERT_TRUE(trayMenu(*icon, {"Down", "Down"}));
    ASSERT_TRUE(waitUntil([&] { return window("Settings").has_value(); }));

    // 3. A second start brings the running copy's main window to the front and ends.
    ASSERT_TRUE(activate(*otherWindow));
    testing::ChildProgram second({KELTO_PROGRAM}, environment_, (root_ / "second.log").string());
    EXPECT_EQ(second.exitCode(), 0) << testing::fileContents(root_ / "second.log");
    EXPECT_TRUE(waitUntil([&] { return activeWindowTitle() == "Timeline"; }))
        << activeWindowTitle().value_or("none");
    EXPECT_TRUE(kelto.isRunning());

    // 4. The other program in front for longer than the shortest kept activity, then Quit from
    //    the tray menu (its last row): the open activity is saved up to the quit.
    ASSERT_TRUE(activate(*otherWindow));
    std::this_thread::sleep_for(2500ms);
    const double quitAt = secondsNow();
    ASSERT_TRUE(trayMenu(*icon, {"Up"}));
    EXPECT_EQ(kelto.exitCode(), 0) << testing::fileContents(log);
    auto saved = lastSegment(root_ / "data/Kelto/kelto.sqlite");
    ASSERT_TRUE(saved) << testing::fileContents(log);
    EXPECT_EQ(saved->appID, "Xmessage");
    EXPECT_GE(saved->end, quitAt - 1.0);
    EXPECT_LE(saved->end, secondsNow());
}

// The popover driven by the keyboard alone: Backtab from its bottom row up to "Open Kelto",
// then Return, which opens the main window and closes the popover.
class TrayKeyboard : public TrayProgram {
protected:
    std::string settings() const override { return "onboarding.completed=true\n"; }
};

TEST_F(TrayKeyboard, ReturnPressesThePopoversRowReachedWithTheKeyboard) {
    const auto log = root_ / "kelto.log";
    testing::ChildProgram kelto({KELTO_PROGRAM}, environment_, log.string());
    ASSERT_TRUE(kelto.started());
    std::optional<DesktopFixture::Geometry> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon()).has_value(); }))
        << testing::fileContents(log);
    ASSERT_TRUE(desktop_->click(icon->x + icon->width / 2, icon->y + icon->height / 2));
    ASSERT_TRUE(waitUntil([&] { return popover().has_value(); }));
    // "Quit Kelto", "Settings…", "Open Kelto".
    ASSERT_TRUE(keys({"shift+Tab", "shift+Tab", "shift+Tab", "Return"}));
    EXPECT_TRUE(waitUntil([&] { return window("Timeline").has_value(); }))
        << testing::fileContents(log);
    EXPECT_TRUE(waitUntil([&] { return !popover(); }));
    EXPECT_EQ(kelto.terminate(), 0) << testing::fileContents(log);
}

struct FileManagerRow {
    std::string context;
    std::string value;
    double start;
};

// The stored activities of the stand-in file manager that started at or after `since`.
std::vector<FileManagerRow> fileManagerRows(const std::filesystem::path& database, double since) {
    std::vector<FileManagerRow> rows;
    try {
        SQLite::Database db(database.string(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT context_type, context_value, started_at "
                                "FROM activity_segment WHERE deleted = 0 AND "
                                "lower(app_id) = 'thunar' AND started_at >= ? ORDER BY started_at");
        query.bind(1, since);
        while (query.executeStep()) {
            rows.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(),
                            query.getColumn(2).getDouble()});
        }
    } catch (const SQLite::Exception&) {
    }
    return rows;
}

// Every stored activity, as app, kind of context and context, a line each.
std::string allRows(const std::filesystem::path& database) {
    std::string out;
    try {
        SQLite::Database db(database.string(), SQLite::OPEN_READONLY);
        SQLite::Statement query(
            db, "SELECT app_id, context_type, context_value FROM activity_segment");
        while (query.executeStep()) {
            out += query.getColumn(0).getString() + " | " + query.getColumn(1).getString() + " | " +
                   query.getColumn(2).getString() + "\n";
        }
    } catch (const SQLite::Exception& e) {
        out += e.what();
    }
    return out;
}

// The same with the accessibility bus on and a file manager in front that shows its folder.
class TrayOverAFileManager : public TrayProgram {
protected:
    DesktopFixture::Options options() const override { return {.accessibilityBus = true}; }
    std::string settings() const override { return "onboarding.completed=true\n"; }
    // None: the stand-in is a Python program, which a desktop file of Python's would claim.
    std::string dataFolders() const override {
        return "XDG_DATA_DIRS=" + (root_ / "no-data").string();
    }

    // Watches the accessibility bus for the program's walks through the desktop's
    // applications, which every sample of the file manager makes to find its window; whether
    // the watch runs.
    bool watchDesktopWalks() {
        auto address = testing::outputOf({"dbus-send", "--session", "--print-reply=literal",
                                          "--dest=org.a11y.Bus", "/org/a11y/bus",
                                          "org.a11y.Bus.GetAddress"},
                                         desktop_->environment());
        if (!address) return false;
        address->erase(0, address->find_first_not_of(" \n"));
        address->erase(address->find_last_not_of(" \n") + 1);
        desktopWalks_ = std::make_unique<testing::ChildProgram>(
            std::vector<std::string>{"dbus-monitor", "--address", *address,
                                     "type='method_call',interface='org.a11y.atspi.Accessible',"
                                     "member='GetChildAtIndex'"},
            desktop_->environment(), (root_ / "desktop-walks").string());
        return desktopWalks_->started();
    }
    // How many such steps were seen so far.
    std::size_t desktopWalks() const {
        const std::string seen = testing::fileContents(root_ / "desktop-walks");
        std::size_t count = 0;
        for (auto at = seen.find("member=GetChildAtIndex"); at != std::string::npos;
             at = seen.find("member=GetChildAtIndex", at + 1)) {
            ++count;
        }
        return count;
    }
    // Waits until the file manager was sampled twice more.
    bool twoMoreSamples() const {
        const std::size_t before = desktopWalks();
        return waitUntil([&] { return desktopWalks() >= before + 2; });
    }

    std::unique_ptr<testing::ChildProgram> desktopWalks_;
};

// The program's popover and tray menu take the keyboard while the file manager stays the
// active window: the time they are open stays the folder's, in the activity that was open.
TEST_F(TrayOverAFileManager, ThePopoverAndTheTrayMenuLeaveTheActivityInFrontUncut) {
    ASSERT_TRUE(desktop_->switchAccessibilityOn());
    const auto folder = root_ / "Documents";
    std::filesystem::create_directories(folder);
    const pid_t fileManager =
        desktop_
            ->launch({KELTO_STAND_IN_FILE_MANAGER, folder.string()},
                     {"HOME=" + root_.string(), "GSETTINGS_BACKEND=memory"})
            .pid();
    std::vector<unsigned long> files;
    ASSERT_TRUE(waitUntil([&] {
        files = desktop_->search({"--onlyvisible", "--classname", "thunar"});
        return !files.empty();
    }));
    ASSERT_TRUE(activate(files.front()));

    const auto log = root_ / "kelto.log";
    const auto database = root_ / "data/Kelto/kelto.sqlite";
    testing::ChildProgram kelto({KELTO_PROGRAM}, environment_, log.string());
    ASSERT_TRUE(kelto.started());
    std::optional<DesktopFixture::Geometry> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon()).has_value(); }))
        << testing::fileContents(log);
    // The open activity with its folder, once a periodic save has written it.
    std::vector<FileManagerRow> rows;
    ASSERT_TRUE(waitUntil(
        [&] {
            rows = fileManagerRows(database, 0);
            return !rows.empty() && rows.back().context != "title";
        },
        90s))
        << testing::fileContents(log) << allRows(database);
    const FileManagerRow open = rows.back();
    EXPECT_NE(open.value.find("Documents"), std::string::npos) << open.value;
    // What serves a read of the file manager: the program, the file manager and the bus.
    auto serving = desktop_->accessibilityBusProcesses();
    serving.insert(serving.end(), {kelto.pid(), fileManager});
    const testing::CoreScarcity scarcity({.processes = serving});

    // Each stays open for a few samples.
    ASSERT_TRUE(watchDesktopWalks());
    ASSERT_TRUE(desktop_->click(icon->x + icon->width / 2, icon->y + icon->height / 2));
    ASSERT_TRUE(waitUntil([&] { return popover().has_value(); }));
    EXPECT_EQ(activeWindowTitle(), "Documents - File Manager");
    ASSERT_TRUE(twoMoreSamples()) << testing::fileContents(log)
                                  << testing::fileContents(root_ / "desktop-walks");
    const double popoverClosedAt = secondsNow();
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(waitUntil([&] { return !popover(); }));
    const auto shownWithoutMenu = shownWindows();
    ASSERT_TRUE(openTrayMenu(*icon));
    ASSERT_TRUE(twoMoreSamples()) << testing::fileContents(log)
                                  << testing::fileContents(root_ / "desktop-walks");
    const double menuClosedAt = secondsNow();
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(waitUntil([&] { return shownWindows() == shownWithoutMenu; }));
    EXPECT_EQ(activeWindowTitle(), "Documents - File Manager");

    // While the program's threads are there to say.
    const bool scarce = scarcity.wasScarce();
    EXPECT_EQ(kelto.terminate(), 0) << testing::fileContents(log);
    rows = fileManagerRows(database, open.start);
    ASSERT_FALSE(rows.empty()) << allRows(database);
    const auto isFolder = [&](const FileManagerRow& row) {
        return row.context == open.context && row.value == open.value;
    };
    EXPECT_TRUE(isFolder(rows.front())) << allRows(database);
    if (!scarce) {
        EXPECT_EQ(rows.size(), 1u) << allRows(database);
        return;
    }
    // While cores are scarce a read of the file manager may run out of its time, and that
    // sample gives the window's title. A popup that took the window's place would give the
    // title for as long as it was open, up to its closing: of the two closings, one at least
    // falls in the folder's time.
    for (const auto& row : rows) {
        EXPECT_TRUE(isFolder(row) ||
                    (row.context == "title" && row.value == "Documents - File Manager"))
            << allRows(database);
    }
    const auto folderAt = [&](double t) {
        const FileManagerRow* inEffect = nullptr;
        for (const auto& row : rows) {
            if (row.start <= t) inEffect = &row;
        }
        return inEffect && isFolder(*inEffect);
    };
    EXPECT_TRUE(folderAt(popoverClosedAt) || folderAt(menuClosedAt)) << allRows(database);
}

}  // namespace
}  // namespace kelto
