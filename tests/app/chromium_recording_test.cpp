#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "platform/x11_test_desktop.h"
#include "support/child_program.h"
#include "support/chromium_command.h"
#include "support/cpu_wait.h"
#include "support/desktop_fixture.h"
#include "tracking/local_web_server.h"

namespace kelto {
namespace {

using namespace std::chrono_literals;
using test_support::LocalWebServer;
using testing::ChildProgram;
using testing::DesktopFixture;

// The windows that take turns at the front.
enum class Shown { normal, file, incognito, terminal };

struct Dwell {
    Shown shown;
    double start;
    double end;
    // Whether cores were scarce meanwhile for what serves the reads, when a read of the page
    // may run out of its time.
    bool scarce;
};

struct Segment {
    std::string appID;
    double start;
    double end;
    std::string type;
    std::optional<std::string> value;
    std::optional<std::string> domain;
    std::optional<std::string> title;
};

double wallClock() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string page(const std::string& title) {
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body><p>" + title +
           "</p></body></html>";
}

// The real program on a private desktop with a window manager, Debian's Chromium with a normal,
// a local-file and an incognito window, and a terminal window; the test plays the user, who
// brings one window after the other to the front, and reads the database afterwards.
class ChromiumRecording : public ::testing::Test {
protected:
    // The incognito page lives on another host name than the normal one, so that its domain,
    // address and title can each be looked for in the database.
    static constexpr const char* kSecretTitle = "Confidential page";

    void SetUp() override {
        if (!testing::findProgram("chromium")) {
            GTEST_SKIP() << "Chromium is not installed (package chromium)";
        }
        desktop_ = std::make_unique<DesktopFixture>(
            DesktopFixture::Options{.tray = false, .accessibilityBus = true});
        if (!desktop_->ready()) GTEST_SKIP() << desktop_->problem();
        char folder[] = "/tmp/kelto-recording-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        home_ = folder;
        server_ = std::make_unique<LocalWebServer>(std::map<std::string, std::string>{
            {"/normal.html", page("Normal page")}, {"/secret.html", page(kSecretTitle)}});
        ASSERT_NE(server_->port(), 0);
        std::filesystem::create_directories(home_ / "notes");
        std::ofstream(home_ / "notes" / "index.html") << page("Notes page");
        std::filesystem::create_directories(home_ / "config" / "Kelto");
        std::ofstream(home_ / "config" / "Kelto" / "Kelto.conf")
            << "[General]\ntracking.minimumSegmentSeconds=1\n";
        database_ = (home_ / "data" / "Kelto" / "kelto.sqlite").string();
    }

    void TearDown() override {
        terminalDesktop_.reset();
        // With the browsers and the program it started.
        desktop_.reset();
        std::error_code ignored;
        // A failed run keeps what the program and the browser logged.
        if (HasFailure() && !home_.empty()) {
            std::ifstream log(home_ / "kelto.log");
            std::printf("the program's log:\n%s\nlogs kept in %s (kelto.log, chromium.log)\n",
                        std::string(std::istreambuf_iterator<char>(log), {}).c_str(),
                        home_.c_str());
        } else if (!home_.empty()) {
            std::filesystem::remove_all(home_, ignored);
        }
    }

    // The programs of the test keep their files in its folder.
    std::vector<std::string> homes() const {
        return {"HOME=" + home_.string(), "XDG_DATA_HOME=" + (home_ / "data").string(),
                "XDG_CONFIG_HOME=" + (home_ / "config").string(),
                "XDG_CACHE_HOME=" + (home_ / "cache").string()};
    }

    // The desktop's settings switching the accessibility bus on, as the user would.
    bool switchBusOn() { return desktop_->switchAccessibilityOn(); }

    std::string secretURL() const {
        return "http://localhost:" + std::to_string(server_->port()) + "/secret.html";
    }

    // Started as a user starts it: it joins the accessibility bus when the bus is on.
    // The first start is the browser; later ones hand their window to it and end.
    void chromium(const std::vector<std::string>& extra) {
        auto command = machineOfTheProgram_;
        auto browser = testing::chromiumCommand((home_ / "profile").string(), extra);
        command.insert(command.end(), browser.begin(), browser.end());
        const pid_t started = desktop_->launch(command, homes(), home_ / "chromium.log").pid();
        if (!browser_) browser_ = started;
    }

    // The visible window with exactly this title; waits for it to appear (a browser's first
    // window can take long on a loaded machine).
    std::optional<std::string> window(const std::string& title) {
        for (auto end = std::chrono::steady_clock::now() + 120s;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(200ms)) {
            auto found = desktop_->search({"--onlyvisible", "--name", "^" + title + "$"});
            if (!found.empty()) return std::to_string(found.front());
        }
        return std::nullopt;
    }

    // Opens every window; the terminal is a window like a terminal's, named as a shell prompt
    // names it.
    void openWindows() {
        chromium({server_->url("/normal.html")});
        ASSERT_TRUE(windows_[Shown::normal] = window("Normal page - Chromium"));
        chromium({"--new-window", "file://" + (home_ / "notes/index.html").string()});
        ASSERT_TRUE(windows_[Shown::file] = window("Notes page - Chromium"));
        chromium({"--incognito", secretURL()});
        ASSERT_TRUE(windows_[Shown::incognito] = window(std::string(kSecretTitle) + " - Chromium"));
        terminalDesktop_ = std::make_unique<testing::X11TestDesktop>(desktop_->display());
        ASSERT_TRUE(terminalDesktop_->isOpen());
        auto terminal = terminalDesktop_->create({"me@box: ~/project", {{"xterm", "XTerm"}}});
        const std::string id = std::to_string(terminal);
        ASSERT_TRUE(desktop_->xdotool({"windowmap", "--sync", id}));
        windows_[Shown::terminal] = id;
    }

    // Waits until the browser shows its windows on the accessibility bus, the first and the
    // last one opened: it joins the bus on its own time, which a busy machine makes long.
    bool browserOnTheBus() {
        std::string names;
        const bool shown = testing::waitUntil(
            [&] {
                names = "\n" + testing::outputOf({KELTO_ACCESSIBLE_NAMES, "Chromium"},
                                                 desktop_->environment(homes()))
                                    .value_or("");
                if (names.find("\nNormal page - Chromium\n") != std::string::npos &&
                    names.find("\n" + std::string(kSecretTitle) + " - Chromium") !=
                        std::string::npos) {
                    return true;
                }
                std::this_thread::sleep_for(500ms);
                return false;
            },
            120s);
        if (!shown) std::printf("the browser's names on the bus:%s\n", names.c_str());
        return shown;
    }

    // Waits until none of the browser's windows is active on the accessibility bus: it has
    // taken in that the keyboard went to another program. A window of it brought to the front
    // after that is the one the bus shows from the switch's own sample on, as active or, until
    // the browser marks it so, by the window system's title.
    bool browserLetGoOfTheKeyboard() {
        std::optional<std::string> active;
        const bool none = testing::waitUntil(
            [&] {
                active = testing::outputOf({KELTO_ACCESSIBLE_NAMES, "--active", "Chromium"},
                                           desktop_->environment(homes()));
                return active && active->empty();
            },
            120s);
        if (!none) std::printf("the browser's active windows:\n%s\n", active.value_or("?").c_str());
        return none;
    }

    // The program knows applications by the desktop files of the test's own data folders, so
    // that no file installed on the host changes what it records: the browser's is copied in.
    void startKelto(std::vector<std::string> command = {KELTO_PROGRAM}) {
        const std::filesystem::path applications = home_ / "data" / "applications";
        std::filesystem::create_directories(applications);
        std::error_code ignored;
        std::filesystem::copy_file("/usr/share/applications/chromium.desktop",
                                   applications / "chromium.desktop", ignored);
        auto env = homes();
        env.push_back("XDG_DATA_DIRS=" + (home_ / "no-data").string());
        kelto_ = &desktop_->launch(command, env, home_ / "kelto.log");
        ASSERT_TRUE(kelto_->started());
    }

    // Ends the program at once, as a crash or a power cut would.
    void killKelto() {
        kelto_->signal(SIGKILL);
        kelto_->exitCode();
    }

    // Brings a window to the front and keeps it there; the dwell starts once the window
    // manager has made it active.
    void show(Shown shown, std::chrono::milliseconds how) {
        ASSERT_TRUE(desktop_->xdotool({"windowactivate", "--sync", *windows_[shown]}));
        const double start = wallClock();
        // What serves the program's reads of the page: the program, the browser and the bus.
        auto serving = desktop_->accessibilityBusProcesses();
        if (kelto_) serving.push_back(kelto_->pid());
        const testing::CoreScarcity scarcity({.processes = serving, .mainThreadsOf = {browser_}});
        std::this_thread::sleep_for(how);
        dwells_.push_back({shown, start, wallClock(), scarcity.wasScarce()});
    }

    std::vector<Segment> segments() {
        SQLite::Database db(database_, SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT app_id, started_at, ended_at, context_type, "
                                "context_value, context_domain, window_title FROM "
                                "activity_segment WHERE deleted = 0 ORDER BY started_at");
        auto text = [&](int i) -> std::optional<std::string> {
            if (query.getColumn(i).isNull()) return std::nullopt;
            return query.getColumn(i).getString();
        };
        std::vector<Segment> rows;
        while (query.executeStep()) {
            rows.push_back({query.getColumn(0).getString(), query.getColumn(1).getDouble(),
                            query.getColumn(2).getDouble(), query.getColumn(3).getString(),
                            text(4), text(5), text(6)});
        }
        return rows;
    }

    // Every text of every row of the tables that keep what was seen.
    std::vector<std::string> storedTexts() {
        SQLite::Database db(database_, SQLite::OPEN_READONLY);
        std::vector<std::string> texts;
        for (const char* table : {"activity_segment", "change_log", "app", "daily_rollup"}) {
            SQLite::Statement query(db, std::string("SELECT * FROM ") + table);
            while (query.executeStep()) {
                for (int i = 0; i < query.getColumnCount(); ++i) {
                    if (query.getColumn(i).isText()) texts.push_back(query.getColumn(i).getString());
                }
            }
        }
        return texts;
    }

    // Nothing of the incognito page anywhere: its title, its address or its domain, neither in
    // a row nor in a byte of the database's files, its journal included.
    void expectNothingOfTheIncognitoPage() {
        const auto texts = storedTexts();
        EXPECT_FALSE(texts.empty());
        constexpr const char* kSecrets[] = {"Confidential", "secret.html", "localhost"};
        for (const auto& text : texts) {
            for (const char* secret : kSecrets) {
                EXPECT_EQ(text.find(secret), std::string::npos) << text;
            }
        }
        for (const char* suffix : {"", "-wal", "-journal", "-shm"}) {
            std::ifstream file(database_ + suffix, std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(file), {});
            for (const char* secret : kSecrets) {
                EXPECT_EQ(bytes.find(secret), std::string::npos) << database_ + suffix;
            }
        }
    }

    // Brings the terminal to the front until the program has saved a first segment: its own
    // main window, which opens at start on a desktop without a tray, takes the front at first.
    // When that window comes late or not at all, the terminal's segment is the first, saved
    // while open after half a minute.
    bool waitForFirstSegment() {
        for (auto end = std::chrono::steady_clock::now() + 120s;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(1s)) {
            desktop_->xdotool({"windowactivate", "--sync", *windows_[Shown::terminal]});
            try {
                if (!segments().empty()) return true;
            } catch (const SQLite::Exception&) {
                // Not created yet.
            }
        }
        return false;
    }

    std::unique_ptr<DesktopFixture> desktop_;
    std::filesystem::path home_;
    std::unique_ptr<LocalWebServer> server_;
    std::unique_ptr<testing::X11TestDesktop> terminalDesktop_;
    ChildProgram* kelto_ = nullptr;
    pid_t browser_ = 0;
    std::map<Shown, std::optional<std::string>> windows_;
    std::vector<Dwell> dwells_;
    std::string database_;
    // What starts the browser on the program's machine, when that is a host-name namespace of
    // its own.
    std::vector<std::string> machineOfTheProgram_;
};

double overlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// The figures of a run with the accessibility bus on: of the time a normal window was in front,
// how much was recorded with its address or its file; how many stretches in front of one page
// were recorded as more than one context. The terminal comes to the front between two windows
// of the browser, and each of these only once the browser has let go of the keyboard: whenever
// the browser marks the window active on the bus, the program reads it from the switch on, so a
// row of another window's page in a stretch is a fault, never a browser slow to follow.
TEST_F(ChromiumRecording, WithTheAccessibilityBusNormalWindowsGiveTheirPagesAndIncognitoNothing) {
    ASSERT_TRUE(switchBusOn());
    openWindows();
    ASSERT_TRUE(browserOnTheBus());
    startKelto();
    ASSERT_TRUE(waitForFirstSegment());
    dwells_.clear();

    const Shown order[] = {Shown::normal, Shown::terminal, Shown::file,
                           Shown::terminal, Shown::incognito, Shown::terminal};
    const auto end = std::chrono::steady_clock::now() + 90s;
    while (std::chrono::steady_clock::now() < end) {
        for (Shown shown : order) {
            if (shown != Shown::terminal) ASSERT_TRUE(browserLetGoOfTheKeyboard());
            show(shown, 3s);
        }
    }
    // Long enough for the open segment to be saved while it is still open.
    ASSERT_TRUE(browserLetGoOfTheKeyboard());
    show(Shown::incognito, 32s);
    killKelto();

    const auto rows = segments();
    const std::string normalURL = server_->url("/normal.html");
    double normalSeconds = 0, withPage = 0, incognitoTitled = 0, unansweredWhileScarce = 0;
    int stretches = 0, split = 0, splitWhileScarce = 0, withoutPage = 0, otherPage = 0;
    for (const auto& dwell : dwells_) {
        if (dwell.shown == Shown::terminal) continue;
        const bool normal = dwell.shown == Shown::normal;
        using Page = std::pair<std::string, std::string>;
        const Page shownPage = normal ? Page{"url", normalURL} : Page{"file", "~/notes/index.html"};
        std::set<std::pair<std::string, std::optional<std::string>>> contexts;
        for (const auto& row : rows) {
            if (row.appID != "chromium") continue;
            const double seconds = overlap(row.start, row.end, dwell.start, dwell.end);
            if (seconds <= 0) continue;
            if (dwell.shown == Shown::incognito) {
                if (row.title || row.domain) incognitoTitled += seconds;
                continue;
            }
            contexts.emplace(row.type, row.value);
            const bool page = row.type == shownPage.first && row.value == shownPage.second;
            if (page) withPage += seconds;
            // A read that gave nothing while cores were scarce may have run out of its time.
            if (dwell.scarce && row.type == "none") unansweredWhileScarce += seconds;
            // Scarce cores or not, a read never gives another window's page or name.
            if (!page && row.type != "none") {
                ++otherPage;
                std::printf("a %s stretch recorded as %s %s\n", normal ? "normal" : "file",
                            row.type.c_str(), row.value.value_or("-").c_str());
            }
        }
        if (dwell.shown == Shown::incognito) continue;
        normalSeconds += dwell.end - dwell.start;
        ++stretches;
        if (!contexts.contains({shownPage.first, shownPage.second})) ++withoutPage;
        if (contexts.size() > 1) ++(dwell.scarce ? splitWhileScarce : split);
    }
    const double answered = normalSeconds - unansweredWhileScarce;
    const double share = answered > 0 ? 100.0 * withPage / answered : 0;
    std::printf(
        "normal Chromium windows in front %.1f s, recorded with their address or file %.1f s "
        "(%.1f %%); incognito time with a title or domain %.1f s; stretches on one page split "
        "by a context change: %d of %d, and %d more while cores were scarce; %.1f s without "
        "an answer while cores were scarce, left out of the share\n",
        normalSeconds, withPage, share, incognitoTitled, split, stretches, splitWhileScarce,
        unansweredWhileScarce);
    EXPECT_GE(share, 95.0);
    // Every stretch shows its page, scarce cores or not.
    EXPECT_EQ(withoutPage, 0);
    EXPECT_EQ(otherPage, 0);
    EXPECT_EQ(incognitoTitled, 0.0);
    EXPECT_EQ(split, 0);
    expectNothingOfTheIncognitoPage();

    bool incognitoRecorded = false, terminalRecorded = false;
    for (const auto& row : rows) {
        incognitoRecorded |= row.appID == "chromium" && row.value == "Private Browsing";
        terminalRecorded |= row.appID == "XTerm" && row.type == "folder" && row.value == "~/project";
    }
    EXPECT_TRUE(incognitoRecorded);
    EXPECT_TRUE(terminalRecorded);
}

// The machine is renamed while the program runs, in a host-name namespace of the program's own
// (the host keeps its name), and the browser is started after that: its windows give the new
// name, are this machine's still, and their pages are recorded.
TEST_F(ChromiumRecording, AfterARenameTheBrowsersPagesAreStillRecorded) {
    if (!testing::outputOf({"unshare", "--uts", "true"}, {}) || !testing::findProgram("nsenter")) {
        GTEST_SKIP() << "renaming the machine in a namespace takes root, unshare and nsenter";
    }
    ASSERT_TRUE(switchBusOn());
    terminalDesktop_ = std::make_unique<testing::X11TestDesktop>(desktop_->display());
    ASSERT_TRUE(terminalDesktop_->isOpen());
    windows_[Shown::terminal] =
        std::to_string(terminalDesktop_->create({"me@box: ~/project", {{"xterm", "XTerm"}}}));
    startKelto({"unshare", "--uts", "sh", "-c", "hostname kbox && exec \"$0\"", KELTO_PROGRAM});
    // Recording, with the machine named as before the rename.
    ASSERT_TRUE(waitForFirstSegment());
    machineOfTheProgram_ = {"nsenter", "--target", std::to_string(kelto_->pid()), "--uts", "--"};
    auto onTheMachine = [&](std::vector<std::string> command) {
        command.insert(command.begin(), machineOfTheProgram_.begin(), machineOfTheProgram_.end());
        return testing::outputOf(command, desktop_->environment());
    };
    ASSERT_TRUE(onTheMachine({"hostname", "kbox2"}));
    ASSERT_EQ(onTheMachine({"hostname"}), "kbox2\n");

    chromium({server_->url("/normal.html")});
    ASSERT_TRUE(windows_[Shown::normal] = window("Normal page - Chromium"));
    ASSERT_EQ(testing::outputOf({"xprop", "-id", *windows_[Shown::normal], "WM_CLIENT_MACHINE"},
                                desktop_->environment()),
              "WM_CLIENT_MACHINE(STRING) = \"kbox2\"\n");
    ASSERT_TRUE(testing::waitUntil([&] {
        return testing::outputOf({KELTO_ACCESSIBLE_NAMES, "Chromium"},
                                 desktop_->environment(homes()))
                   .value_or("")
                   .find("Normal page - Chromium") != std::string::npos;
    }));
    // A read that gives nothing while cores are scarce may have run out of its time: the page is
    // looked for in a stretch that had them.
    for (int tries = 0; tries < 5 && (dwells_.empty() || dwells_.back().scarce); ++tries) {
        show(Shown::terminal, 1s);
        ASSERT_TRUE(browserLetGoOfTheKeyboard());
        show(Shown::normal, 4s);
    }
    ASSERT_FALSE(dwells_.back().scarce) << "cores were scarce in every stretch";
    const Dwell normal = dwells_.back();
    // Saved once the switch has closed it.
    show(Shown::terminal, 1s);
    std::optional<Segment> shown;
    ASSERT_TRUE(testing::waitUntil(
        [&] {
            for (const auto& row : segments()) {
                if (row.appID == "chromium" &&
                    overlap(row.start, row.end, normal.start, normal.end) > 1.0) {
                    shown = row;
                }
            }
            return shown.has_value();
        },
        60s));
    killKelto();
    EXPECT_EQ(shown->type, "url");
    EXPECT_EQ(shown->value, server_->url("/normal.html"));
    EXPECT_EQ(shown->title, "Normal page");
}

// With the bus off no window of the browser can be told private or not: all of them are
// recorded as the browser without a title, while other applications keep their titles.
TEST_F(ChromiumRecording, WithoutTheAccessibilityBusBrowserWindowsGiveNoTitle) {
    openWindows();
    startKelto();
    ASSERT_TRUE(waitForFirstSegment());
    for (Shown shown : {Shown::normal, Shown::incognito, Shown::terminal}) show(shown, 3s);
    show(Shown::incognito, 32s);
    killKelto();

    bool chromiumRecorded = false, terminalRecorded = false;
    for (const auto& row : segments()) {
        if (row.appID == "chromium") {
            chromiumRecorded = true;
            EXPECT_EQ(row.type, "none");
            EXPECT_EQ(row.value, std::nullopt);
            EXPECT_EQ(row.title, std::nullopt);
        }
        terminalRecorded |= row.appID == "XTerm" && row.title == "me@box: ~/project";
    }
    EXPECT_TRUE(chromiumRecorded);
    EXPECT_TRUE(terminalRecorded);
    expectNothingOfTheIncognitoPage();
}

}  // namespace
}  // namespace kelto
