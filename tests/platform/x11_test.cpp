#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include <X11/extensions/scrnsaver.h>

#include "platform/linux/process_facts.h"
#include "platform/linux/x11_accessibility.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_idle_clock.h"
#include "platform/linux/x11_workspace.h"
#include "qt_application.h"
#include "x11_test_desktop.h"
#include "xvfb_server.h"

namespace kelto::platform {
namespace {

using testing::X11TestDesktop;

std::optional<std::string> titleOf(const Accessibility& accessibility, std::int32_t pid) {
    auto app = accessibility.application(pid, 0.5f);
    auto focused = app->attribute("AXFocusedWindow");
    if (!focused) return std::nullopt;
    auto window = std::get<AccessibilityElementRef>(focused->data);
    auto title = window->attribute("AXTitle");
    if (!title) return std::nullopt;
    return std::get<std::string>(title->data);
}

class X11Test : public ::testing::Test {
protected:
    void SetUp() override {
        kelto::testing::qtApplication();
        server_ = std::make_unique<testing::XvfbServer>();
        if (server_->display().empty()) GTEST_SKIP() << server_->problem();
        desktop_ = std::make_unique<X11TestDesktop>(server_->display());
        ASSERT_TRUE(desktop_->isOpen());
        display_ = X11Display::open(server_->display(), thisMachine_);
        ASSERT_TRUE(display_);
        std::ofstream(apps_.filePath("org.example.Notes.desktop").toStdString())
            << "[Desktop Entry]\nType=Application\nName=Notes\nStartupWMClass=notes-app\n";
        ASSERT_NO_FATAL_FAILURE(startWorkspace());
        accessibility_ = std::make_unique<X11Accessibility>(display_);
    }

    // A workspace starting on the desktop as it is, as the program does at each start.
    void startWorkspace() {
        workspace_.reset();
        events_ = X11Display::open(server_->display(), thisMachine_);
        ASSERT_TRUE(events_);
        workspace_ = std::make_unique<X11Workspace>(
            display_, events_,
            std::make_shared<const DesktopApplications>(
                std::vector<std::filesystem::path>{apps_.path().toStdString()}));
    }

    // Activates the window and waits until the workspace says so.
    void activate(Window w) {
        QSignalSpy spy(workspace_.get(), &Workspace::didActivateApplication);
        desktop_->activate(w);
        ASSERT_TRUE(spy.wait(10000));
    }

    // Whether the server's note of a switch is there for the workspace to read, without
    // reading it; waits for it up to ten seconds, none when `waitMs` is 0.
    bool noteArrived(int waitMs = 10000) {
        pollfd socket{events_->fileDescriptor(), POLLIN, 0};
        return poll(&socket, 1, waitMs) == 1;
    }

    // The host name this machine has in the tests, renamed at will; the real one is never asked.
    std::atomic<const char*> hostName_{"workstation"};
    std::shared_ptr<ThisMachine> thisMachine_ =
        std::make_shared<ThisMachine>([this] { return std::string(hostName_.load()); });
    QTemporaryDir apps_;
    std::unique_ptr<testing::XvfbServer> server_;
    std::unique_ptr<X11TestDesktop> desktop_;
    std::shared_ptr<X11Display> display_, events_;
    std::unique_ptr<X11Workspace> workspace_;
    std::unique_ptr<X11Accessibility> accessibility_;
};

TEST_F(X11Test, FollowsTheActiveWindowAndItsApplication) {
    const std::int32_t pid = getpid();
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);
    Window notes = desktop_->create({"Shopping list", {{"notes", "notes-app"}}});
    Window calc = desktop_->create({"Calculator", {{"calc", "Calc"}}});

    activate(notes);
    EXPECT_EQ(workspace_->frontmostApplication(),
              (RunningApplication{pid, "org.example.Notes", "Notes"}));
    EXPECT_EQ(titleOf(*accessibility_, pid), "Shopping list");

    activate(calc);
    EXPECT_EQ(workspace_->frontmostApplication(), (RunningApplication{pid, "Calc", "Calc"}));
    // Every application with a window, once, whichever is in front; not the desktop's own
    // panels, trays and background.
    desktop_->create({"Groceries", {{"notes", "notes-app"}}});
    desktop_->setWindowType(desktop_->create({"panel", {{"trayer", "Trayer"}}}),
                            "_NET_WM_WINDOW_TYPE_DOCK");
    desktop_->setWindowType(desktop_->create({"desktop", {{"pcmanfm", "Pcmanfm"}}}),
                            "_NET_WM_WINDOW_TYPE_DESKTOP");
    EXPECT_EQ(workspace_->runningApplications(),
              (std::vector<RunningApplication>{{pid, "org.example.Notes", "Notes"},
                                               {pid, "Calc", "Calc"}}));
    EXPECT_EQ(titleOf(*accessibility_, pid), "Calculator");
    desktop_->setTitle(calc, "Calculator \xE2\x80\x93 42");
    EXPECT_EQ(titleOf(*accessibility_, pid), "Calculator \xE2\x80\x93 42");

    // Setting the same window again is no switch: only the next real one is announced. The
    // loop reads each note on its own, once it is there.
    QSignalSpy spy(workspace_.get(), &Workspace::didActivateApplication);
    for (Window w : {calc, notes}) {
        desktop_->activate(w);
        ASSERT_TRUE(noteArrived());
        QCoreApplication::processEvents();
        EXPECT_FALSE(noteArrived(0));
    }
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(X11Test, WindowsThatSayLittleOrTooMuch) {
    const std::int32_t pid = getpid();
    struct Case {
        const char* what;
        X11TestDesktop::WindowSetup window;
        std::optional<RunningApplication> app;
        std::optional<std::string> title;
    } cases[] = {
        {"no WM_CLASS",
         {"Untitled"},
         RunningApplication{pid, std::nullopt, std::nullopt},
         "Untitled"},
        {"no title",
         {std::nullopt, {{"calc", "Calc"}}},
         RunningApplication{pid, "Calc", "Calc"},
         std::nullopt},
        {"invalid UTF-8",
         {"bad \xFF\xFE title", {{"calc", "Calc"}}},
         RunningApplication{pid, "Calc", "Calc"},
         "bad \xEF\xBF\xBD\xEF\xBF\xBD title"},
        {"Latin-1 WM_NAME",
         {"caf\xE9", {{"calc", "Calc"}}, std::nullopt, std::nullopt, "STRING"},
         RunningApplication{pid, "Calc", "Calc"},
         "caf\xC3\xA9"},
        {"compound text WM_NAME",
         {"notes \x1B%G\xE2\x80\x94\x1B%@ caf\xE9",
          {{"calc", "Calc"}},
          std::nullopt,
          std::nullopt,
          "COMPOUND_TEXT"},
         RunningApplication{pid, "Calc", "Calc"},
         "notes \xE2\x80\x94 caf\xC3\xA9"},
        {"GTK application",
         {"Doc", {{"x", "X"}}, "org.example.Editor"},
         RunningApplication{pid, "org.example.Editor", "X"},
         "Doc"},
        {"no pid",
         {"Mystery", {{"calc", "Calc"}}, std::nullopt, 0},
         RunningApplication{0, "Calc", "Calc"},
         std::nullopt},
    };
    for (const auto& c : cases) {
        Window w = desktop_->create(c.window);
        activate(w);
        EXPECT_EQ(workspace_->frontmostApplication(), c.app) << c.what;
        EXPECT_EQ(titleOf(*accessibility_, pid), c.title) << c.what;
    }
    // A window without a pid is the focused window only of an application without one.
    EXPECT_EQ(titleOf(*accessibility_, 0), "Mystery");
}

TEST_F(X11Test, TheFrontWindowsApplicationIsReadAgainAfterASwitchOrOnceItNamesItsClass) {
    const std::int32_t pid = getpid();
    Window late = desktop_->create({"Starting"});
    activate(late);
    EXPECT_EQ(workspace_->frontmostApplication(),
              (RunningApplication{pid, std::nullopt, std::nullopt}));
    desktop_->setClass(late, "calc", "Calc");
    EXPECT_EQ(workspace_->frontmostApplication(), (RunningApplication{pid, "Calc", "Calc"}));

    Window notes = desktop_->create({"Shopping list", {{"notes", "notes-app"}}});
    activate(notes);
    EXPECT_EQ(workspace_->frontmostApplication(),
              (RunningApplication{pid, "org.example.Notes", "Notes"}));
    activate(late);
    EXPECT_EQ(workspace_->frontmostApplication(), (RunningApplication{pid, "Calc", "Calc"}));
}

// A program's windows that name no application of their own count to the program: a dialog to
// the window it belongs to, another window to its process's window of the same class.
TEST_F(X11Test, AProgramsDialogsAndOtherWindowsCountToTheProgram) {
    std::ofstream(apps_.filePath("org.example.Editor.desktop").toStdString())
        << "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %U\n";
    ASSERT_NO_FATAL_FAILURE(startWorkspace());
    const std::int32_t pid = getpid();
    const std::int32_t otherProcess = getppid();
    const RunningApplication editor{pid, "org.example.Editor", "Editor"};
    const std::pair<std::string, std::string> editorClass{"editor", "Editor"};
    Window main = desktop_->create({"Draft", editorClass, "org.example.Editor"});
    Window saveAs = desktop_->create({"Save As", editorClass});
    desktop_->setTransientFor(saveAs, main);
    Window replace = desktop_->create({"Replace?", editorClass});
    desktop_->setTransientFor(replace, saveAs);
    Window preferences = desktop_->create({"Preferences", editorClass});
    Window stranger = desktop_->create({"Editor", editorClass, std::nullopt, otherProcess});
    Window loop = desktop_->create({"Loop", {{"loop", "Loop"}}});
    Window loopOwner = desktop_->create({"Loop owner", {{"loop", "Loop"}}});
    desktop_->setTransientFor(loop, loopOwner);
    desktop_->setTransientFor(loopOwner, loop);

    struct Case {
        const char* what;
        Window window;
        RunningApplication app;
    } cases[] = {
        {"a dialog", saveAs, editor},
        {"a dialog's dialog", replace, editor},
        {"a window of the program's process", preferences, editor},
        {"another process's window of the class", stranger, {otherProcess, "Editor", "Editor"}},
        {"windows that belong to each other", loop, {pid, "Loop", "Loop"}},
    };
    for (const auto& c : cases) {
        activate(c.window);
        EXPECT_EQ(workspace_->frontmostApplication(), c.app) << c.what;
    }
    EXPECT_EQ(workspace_->runningApplications(),
              (std::vector<RunningApplication>{
                  editor, {otherProcess, "Editor", "Editor"}, {pid, "Loop", "Loop"}}));
}

// A window forwarded from another host names a process of that host by its number: it counts by
// its class or desktop file, as a window that names no process does, is not the focused window
// of the process here with that number, and teaches nothing about that process.
TEST_F(X11Test, AnotherMachinesWindowCountsByItsClassNotByAProcessHere) {
    const std::int32_t pid = getpid();
    const std::int32_t otherProcess = getppid();
    // A window of this test's process counts to this desktop file, by the process's program.
    std::ofstream(apps_.filePath("org.example.Tests.desktop").toStdString())
        << "[Desktop Entry]\nType=Application\nName=Tests\nExec=" << programName(pid).value()
        << "\n";
    ASSERT_NO_FATAL_FAILURE(startWorkspace());
    struct Case {
        const char* what;
        std::pair<std::string, std::string> wmClass;
        std::optional<std::string> gtkApplicationID;
        std::int32_t pid;
        std::optional<std::string> clientMachine;
        RunningApplication app;
    } cases[] = {
        {"another machine's window",
         {"remote", "Remote"},
         {},
         pid,
         "buildbox",
         {0, "Remote", "Remote"}},
        {"this machine's window by its full name",
         {"local", "Local"},
         {},
         pid,
         "Workstation.example.org",
         {pid, "org.example.Tests", "Tests"}},
        {"another machine's window that names its application",
         {"viewer", "Viewer"},
         "org.example.Viewer",
         otherProcess,
         "buildbox",
         {0, "org.example.Viewer", "Viewer"}},
        // Had the window before been taken for this process's, this one would count to its
        // application.
        {"this machine's window of the same class and number",
         {"viewer", "Viewer"},
         {},
         otherProcess,
         {},
         {otherProcess, "Viewer", "Viewer"}},
    };
    for (const auto& c : cases) {
        X11TestDesktop::WindowSetup setup{c.what, c.wmClass, c.gtkApplicationID, c.pid};
        setup.clientMachine = c.clientMachine;
        activate(desktop_->create(setup));
        EXPECT_EQ(workspace_->frontmostApplication(), c.app) << c.what;
        EXPECT_EQ(titleOf(*accessibility_, c.app.pid), c.what) << c.what;
        if (c.app.pid == 0) {
            EXPECT_EQ(titleOf(*accessibility_, c.pid), std::nullopt) << c.what;
        }
    }
}

// The machine is renamed while the program runs, to a full name: the windows opened after that
// give the new name, those opened before keep the old one. Each names a process here, one
// without a class too; only another host's window counts by its class.
TEST_F(X11Test, AfterARenameThisMachinesWindowsStillNameTheirProcess) {
    const std::int32_t pid = getpid();
    std::ofstream(apps_.filePath("org.example.Tests.desktop").toStdString())
        << "[Desktop Entry]\nType=Application\nName=Tests\nExec=" << programName(pid).value()
        << "\n";
    ASSERT_NO_FATAL_FAILURE(startWorkspace());
    const RunningApplication tests{pid, "org.example.Tests", "Tests"};
    X11TestDesktop::WindowSetup before{"opened before the rename", {{"editor", "Editor"}}};
    before.clientMachine = "workstation";
    const Window openedBefore = desktop_->create(before);
    activate(openedBefore);
    ASSERT_EQ(workspace_->frontmostApplication(), tests);

    hostName_ = "workstation2.example.org";
    struct Case {
        const char* what;
        std::optional<std::pair<std::string, std::string>> wmClass;
        const char* clientMachine;
        RunningApplication app;
    } cases[] = {
        {"a window of the new name", {{"local", "Local"}}, "workstation2", tests},
        {"a window of the new full name, rooted",
         {{"local", "Local"}},
         "workstation2.example.org.",
         tests},
        {"a window of the new name without a class", {}, "workstation2.example.org", tests},
        {"another machine's window", {{"remote", "Remote"}}, "buildbox", {0, "Remote", "Remote"}},
    };
    for (const auto& c : cases) {
        X11TestDesktop::WindowSetup setup{c.what, c.wmClass};
        setup.clientMachine = c.clientMachine;
        activate(desktop_->create(setup));
        EXPECT_EQ(workspace_->frontmostApplication(), c.app) << c.what;
        EXPECT_EQ(titleOf(*accessibility_, c.app.pid), c.what) << c.what;
    }
    activate(openedBefore);
    EXPECT_EQ(workspace_->frontmostApplication(), tests);
    EXPECT_EQ(titleOf(*accessibility_, pid), "opened before the rename");
}

// The front window comes from the switches the workspace follows: a switch the server has made
// is seen by the very next read, before the main loop has run, and still announced once.
TEST_F(X11Test, ASwitchIsSeenByTheNextReadBeforeTheMainLoopRuns) {
    const std::int32_t pid = getpid();
    Window notes = desktop_->create({"Shopping list", {{"notes", "notes-app"}}});
    Window calc = desktop_->create({"Calculator", {{"calc", "Calc"}}});
    activate(notes);
    ASSERT_EQ(workspace_->frontmostApplication(),
              (RunningApplication{pid, "org.example.Notes", "Notes"}));

    const RunningApplication calcApp{pid, "Calc", "Calc"};
    const RunningApplication notesApp{pid, "org.example.Notes", "Notes"};
    QSignalSpy spy(workspace_.get(), &Workspace::didActivateApplication);
    for (int i = 0; i < 20; ++i) {
        const bool toCalc = i % 2 == 0;
        desktop_->activate(toCalc ? calc : notes);
        ASSERT_TRUE(noteArrived());
        EXPECT_EQ(workspace_->frontmostApplication(), toCalc ? calcApp : notesApp)
            << "switch " << i;
    }
    desktop_->activate(0);
    ASSERT_TRUE(noteArrived());
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);
    // The reads took every note: the loop that runs now finds none to announce again.
    EXPECT_FALSE(noteArrived(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 21);
}

TEST_F(X11Test, AHugeTitleIsCutToValidText) {
    std::string huge;
    while (huge.size() < 100 * 1024) huge += "\xC3\xA9t\xC3\xA9 ";
    Window w = desktop_->create({huge, {{"calc", "Calc"}}});
    activate(w);
    auto title = titleOf(*accessibility_, getpid());
    ASSERT_TRUE(title);
    EXPECT_LE(title->size(), 8u * 1024);
    EXPECT_GT(title->size(), 1000u);
    EXPECT_EQ(*title, huge.substr(0, title->size()));
}

TEST_F(X11Test, AWindowGoneBetweenTwoReadsGivesNothing) {
    Window w = desktop_->create({"Closing", {{"calc", "Calc"}}});
    activate(w);
    auto app = accessibility_->application(getpid(), 0.5f);
    auto focused = app->attribute("AXFocusedWindow");
    ASSERT_TRUE(focused);
    desktop_->destroy(w);
    // The window manager has not yet moved the mark: the window it names no longer exists.
    EXPECT_EQ(std::get<AccessibilityElementRef>(focused->data)->attribute("AXTitle"), std::nullopt);
    EXPECT_TRUE(noteArrived());
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);
    EXPECT_EQ(titleOf(*accessibility_, 0), std::nullopt);
}

// A window manager may leave the mark on the active window after it is gone, with nothing else
// taking the focus: the application read while it was there is no longer the front one.
TEST_F(X11Test, AFrontWindowThatIsGoneIsNoOnesWhileTheMarkStaysOnIt) {
    const RunningApplication calc{getpid(), "Calc", "Calc"};
    Window w = desktop_->create({"Closing", {{"calc", "Calc"}}});
    activate(w);
    ASSERT_EQ(workspace_->frontmostApplication(), calc);
    desktop_->destroy(w);
    EXPECT_TRUE(noteArrived());
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);
    // Marked again, the gone window stays no one's.
    desktop_->activate(w);
    ASSERT_TRUE(noteArrived());
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);

    // A window gone before it was ever read is no one's either.
    Window brief = desktop_->create({"Brief", {{"calc", "Calc"}}});
    Window next = desktop_->create({"Next", {{"calc", "Calc"}}});
    desktop_->destroy(brief);
    activate(brief);
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);
    activate(next);
    EXPECT_EQ(workspace_->frontmostApplication(), calc);
}

// A program that closes to the tray withdraws its window, and the window manager may leave the
// mark on it: hidden, it is no one's until it shows again or the mark moves.
TEST_F(X11Test, AFrontWindowHiddenIsNoOnesUntilItShowsAgainOrTheMarkMoves) {
    const RunningApplication calc{getpid(), "Calc", "Calc"};
    const RunningApplication notes{getpid(), "org.example.Notes", "Notes"};
    Window tray = desktop_->create({"To the tray", {{"calc", "Calc"}}});
    Window other = desktop_->create({"Other", {{"calc", "Calc"}}});
    activate(tray);
    ASSERT_EQ(workspace_->frontmostApplication(), calc);

    desktop_->unmap(tray);
    ASSERT_TRUE(noteArrived());
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);
    // Marked again while hidden: still no one's.
    desktop_->activate(tray);
    ASSERT_TRUE(noteArrived());
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);

    // Shown again, it is read again: it may come back as something else.
    desktop_->setClass(tray, "notes", "notes-app");
    desktop_->map(tray);
    ASSERT_TRUE(noteArrived());
    EXPECT_EQ(workspace_->frontmostApplication(), notes);

    // Hidden, then the mark moves on: the new front window is read.
    desktop_->unmap(tray);
    ASSERT_TRUE(noteArrived());
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);
    activate(other);
    EXPECT_EQ(workspace_->frontmostApplication(), calc);
}

// A window withdrawn before the workspace follows it is no one's until it shows: the mark may
// stay on a window closed to the tray before the start, or come to one hidden already.
TEST_F(X11Test, AFrontWindowHiddenBeforeItIsFollowedIsNoOnesUntilItShows) {
    const RunningApplication calc{getpid(), "Calc", "Calc"};
    const RunningApplication notes{getpid(), "org.example.Notes", "Notes"};
    Window tray = desktop_->create({"To the tray", {{"calc", "Calc"}}});
    activate(tray);
    desktop_->unmap(tray);
    ASSERT_NO_FATAL_FAILURE(startWorkspace());
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);
    desktop_->map(tray);
    ASSERT_TRUE(noteArrived());
    EXPECT_EQ(workspace_->frontmostApplication(), calc);

    X11TestDesktop::WindowSetup withdrawn{"Withdrawn", {{"notes", "notes-app"}}};
    withdrawn.mapped = false;
    Window hidden = desktop_->create(withdrawn);
    activate(hidden);
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);
    desktop_->map(hidden);
    ASSERT_TRUE(noteArrived());
    EXPECT_EQ(workspace_->frontmostApplication(), notes);
}

TEST_F(X11Test, AnotherProcessesWindowIsNotTheApplicationsFocusedWindow) {
    Window w = desktop_->create({"Someone else's", {{"calc", "Calc"}}, std::nullopt, 1});
    activate(w);
    EXPECT_EQ(titleOf(*accessibility_, getpid()), std::nullopt);
    EXPECT_EQ(titleOf(*accessibility_, 1), "Someone else's");
}

// Whichever window was in front at the read before, the focused window and its process are
// the server's at each read: after a switch, and when the same window names another process.
TEST_F(X11Test, TheFocusedWindowAndItsProcessAreTheServersAtEachRead) {
    const std::int32_t me = getpid();
    Window mine = desktop_->create({"Mine", {{"calc", "Calc"}}});
    Window theirs = desktop_->create({"Theirs", {{"calc", "Calc"}}, std::nullopt, 1});
    struct Step {
        Window front;
        std::int32_t pid;
        std::optional<std::string> title;
    } steps[] = {
        {mine, me, "Mine"},       {mine, 1, std::nullopt}, {theirs, me, std::nullopt},
        {theirs, 1, "Theirs"},    {mine, 1, std::nullopt}, {mine, me, "Mine"},
        {theirs, 1, "Theirs"},    {mine, me, "Mine"},
    };
    for (const auto& step : steps) {
        desktop_->activate(step.front);
        EXPECT_EQ(titleOf(*accessibility_, step.pid), step.title)
            << (step.front == mine ? "mine" : "theirs") << " in front, asked for " << step.pid;
    }
    desktop_->setProcessID(mine, 1);
    EXPECT_EQ(titleOf(*accessibility_, me), std::nullopt);
    EXPECT_EQ(titleOf(*accessibility_, 1), "Mine");

    // _NET_WM_NAME wins over WM_NAME, and both are read anew.
    desktop_->setOldTitle(mine, "Old name");
    EXPECT_EQ(titleOf(*accessibility_, 1), "Mine");
    desktop_->setTitle(mine, "New name");
    EXPECT_EQ(titleOf(*accessibility_, 1), "New name");
}

TEST_F(X11Test, IdleTimeComesFromTheServer) {
    X11IdleClock clock(display_);
    // Nothing types on the test's server: its idle time only grows, so the clock's read lies
    // between two reads of the screen-saver extension's own, one before and one after it.
    Display* other = XOpenDisplay(server_->display().c_str());
    ASSERT_TRUE(other);
    auto serversIdle = [&] {
        XScreenSaverInfo info{};
        EXPECT_TRUE(XScreenSaverQueryInfo(other, DefaultRootWindow(other), &info));
        return static_cast<double>(info.idle) / 1000.0;
    };
    for (int i = 0; i < 3; ++i) {
        const double before = serversIdle();
        const double idle = clock.secondsSinceLastInput();
        const double after = serversIdle();
        EXPECT_LE(before, idle);
        EXPECT_LE(idle, after);
    }
    XCloseDisplay(other);
}

TEST_F(X11Test, ALostServerEndsNothingButTheReads) {
    Window w = desktop_->create({"Last", {{"calc", "Calc"}}});
    activate(w);
    desktop_.reset();
    server_->stop();
    X11IdleClock clock(display_);
    EXPECT_EQ(workspace_->frontmostApplication(), std::nullopt);
    EXPECT_EQ(clock.secondsSinceLastInput(), 0.0);
    EXPECT_EQ(titleOf(*accessibility_, getpid()), std::nullopt);
    EXPECT_FALSE(display_->isConnected());
    // The workspace notices on its own connection and stops listening.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !events_->isConnected(); }, 10000));
    // Reopening the old display name is not tested: a server of a test running in parallel may
    // already have taken its number.
}

}  // namespace
}  // namespace kelto::platform
