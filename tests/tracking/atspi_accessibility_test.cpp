#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>

#include "context_printer.h"
#include "local_web_server.h"
#include "platform/linux/atspi_accessibility.h"
#include "platform/linux/atspi_support.h"
#include "platform/linux/desktop_accessibility.h"
#include "platform/linux/linux_automation_scripts.h"
#include "platform/linux/x11_accessibility.h"
#include "support/active_windows.h"
#include "support/child_program.h"
#include "support/cpu_wait.h"
#include "support/chromium_command.h"
#include "support/desktop_fixture.h"
#include "support/scoped_environment.h"
#include "tracking/context_provider_registry.h"
#include "tracking/project_root_resolver.h"
#include "tracking/providers/apple_script_runner.h"
#include "tracking/providers/automation_access.h"
#include "tracking/providers/ax_element.h"

namespace kelto {
namespace {

using namespace std::chrono_literals;
using test_support::LocalWebServer;
using testing::ChildProgram;
using testing::DesktopFixture;
using testing::ScopedEnvironment;

constexpr const char* kChromiumID = "org.chromium.Chromium";
// How long a browser may take to start or to show a page.
constexpr auto kPatience = 30s;

std::string page(const std::string& title, int depth = 0) {
    std::string body = "<p>Some text</p>";
    for (int i = 0; i < depth; ++i) body = "<div role=\"group\">" + body + "</div>";
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body>" + body +
           "</body></html>";
}

ContextProviderRegistry standardRegistry(std::shared_ptr<platform::Accessibility> accessibility,
                                         ProjectRootResolver& roots) {
    auto scripts = std::make_shared<platform::LinuxAutomationScripts>();
    return ContextProviderRegistry::standard(
        ContextOptions{}, roots, std::make_shared<AutomationAccess>(scripts),
        std::make_shared<AppleScriptRunner>(scripts), std::move(accessibility));
}

// A real browser on a private desktop whose accessibility bus the backend itself switches on.
// The backend reads the desktop's display and buses from this process's own environment.
struct BrowserDesktop : ::testing::Test {
    std::unique_ptr<DesktopFixture> session;
    std::optional<ScopedEnvironment> onDesktop;
    std::filesystem::path home;
    std::shared_ptr<platform::AtspiAccessibility> accessibility;
    std::unique_ptr<ProjectRootResolver> roots;
    ContextProviderRegistry registry;
    std::string profile;
    ChildProgram* browser = nullptr;

    void SetUp() override {
        if (!testing::findProgram("chromium")) {
            GTEST_SKIP() << "Chromium is not installed (package chromium)";
        }
        session = std::make_unique<DesktopFixture>(
            DesktopFixture::Options{.tray = false, .accessibilityBus = true, .processBus = true});
        if (!session->ready()) GTEST_SKIP() << session->problem();
        onDesktop.emplace(session->variables());
        home = session->folder();
        accessibility = std::make_shared<platform::AtspiAccessibility>();
        roots = std::make_unique<ProjectRootResolver>(home.string());
        registry = standardRegistry(accessibility, *roots);
        profile = (home / "profile").string();
        std::filesystem::create_directories(profile);
    }

    void TearDown() override {
        if (browser) browser->signal(SIGCONT);
        session.reset();
        onDesktop.reset();
    }

    // With a home on the desktop: the browser writes nothing into the user's.
    ChildProgram& chromium(const std::vector<std::string>& extra,
                           const std::vector<std::string>& environment = {},
                           const std::string& profileFolder = {}) {
        std::vector<std::string> variables = {
            "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
            "XDG_CACHE_HOME=" + (home / "cache").string(),
            "XDG_DATA_HOME=" + (home / "data").string()};
        variables.insert(variables.end(), environment.begin(), environment.end());
        return session->launch(
            testing::chromiumCommand(profileFolder.empty() ? profile : profileFolder, extra),
            variables);
    }

    // The browser's window of that name as the bus shows it, read without asking the browser
    // for its pages; waits for it to appear.
    std::optional<AXElement> busWindow(const std::string& name) {
        for (auto end = std::chrono::steady_clock::now() + kPatience;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(200ms)) {
            auto application =
                AXElement::application(*accessibility, browser->pid(), AXElement::kTimeout);
            for (auto& window : application.children()) {
                if (window.title() == name) return window;
            }
        }
        return std::nullopt;
    }

    // Waits until the browser's one active window on the bus is the one of that name: read from
    // the bus itself, through the library the readers use but not through them.
    bool activeOnTheBus(const std::string& name) {
        for (auto end = std::chrono::steady_clock::now() + kPatience;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(200ms)) {
            platform::atspi::Session session;
            if (!platform::atspi::ready()) return false;
            platform::atspi::Owned<AtspiAccessible> desktop(atspi_get_desktop(0));
            const gint count = desktop ? atspi_accessible_get_child_count(desktop.get(), nullptr) : 0;
            for (gint i = 0; i < count; ++i) {
                platform::atspi::Owned<AtspiAccessible> application(
                    atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
                if (!application ||
                    atspi_accessible_get_process_id(application.get(), nullptr) !=
                        static_cast<guint>(browser->pid())) {
                    continue;
                }
                if (testing::activeWindows(application.get()) == std::vector<std::string>{name}) {
                    return true;
                }
            }
        }
        return false;
    }

    AppIdentity app(const std::string& bundleID = kChromiumID) const {
        return {browser ? browser->pid() : 0, bundleID, "Chromium"};
    }

    // Samples as the engine does until `done` holds; the last answer either way.
    std::optional<ActivityContext> sampleUntil(
        const AppIdentity& identity,
        const std::function<bool(const std::optional<ActivityContext>&)>& done) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        std::optional<ActivityContext> context;
        do {
            context = registry.context(identity);
            if (done(context)) break;
            std::this_thread::sleep_for(200ms);
        } while (std::chrono::steady_clock::now() < end);
        return context;
    }

    std::optional<ActivityContext> sampleUntilValue(const AppIdentity& identity,
                                                    const std::string& value) {
        return sampleUntil(identity, [&](const auto& c) { return c && c->value == value; });
    }
};

TEST_F(BrowserDesktop, ReadsAddressesDocumentsAndPrivateWindowsOfARealBrowser) {
    const std::string longTitle = "Long " + std::string(3000, 'x');
    LocalWebServer server({{"/page.html", page("Kelto page", 50)},
                           {"/second.html", page("Second page")},
                           {"/long.html", page(longTitle)}});
    ASSERT_NE(server.port(), 0);

    // Trust is the switch of the bus: off on a new desktop, on once asked for, and the desktop's
    // reader follows it without being made again; X11 titles are readable either way.
    auto desktop = platform::desktopAccessibility(nullptr);
    EXPECT_FALSE(accessibility->isProcessTrusted());
    EXPECT_FALSE(desktop->isProcessTrusted());
    EXPECT_TRUE(desktop->canReadWindows());
    EXPECT_EQ(registry.context({1, kChromiumID, "Chromium"}), std::nullopt);
    ASSERT_TRUE(accessibility->requestProcessTrust());
    EXPECT_TRUE(accessibility->isProcessTrusted());
    EXPECT_TRUE(desktop->isProcessTrusted());

    browser = &chromium({server.url("/page.html")});
    ASSERT_TRUE(browser->started());

    SCOPED_TRACE("a web page, 50 levels deep");
    auto context = sampleUntilValue(app(), server.url("/page.html"));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->type, ContextType::url);
    EXPECT_EQ(context->domain, "127.0.0.1");
    EXPECT_EQ(context->windowTitle, "Kelto page");
    // The bus's connection and the browser's own: neither was left to the default main loop.
    EXPECT_GE(platform::atspi::connectionsKeptFromTheDefaultContext(), 2);

    // The tree as the readers see it: one focused window, the page as a web area that bounded
    // searches find but never enter.
    auto application = AXElement::application(*accessibility, browser->pid(), AXElement::kTimeout);
    auto window = application.focusedWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isSame(*application.focusedWindow()));
    EXPECT_EQ(window->title(), "Kelto page - Chromium");
    EXPECT_FALSE(window->children().empty());
    // Each read of the walk has its own time: on a loaded machine one may run out of it, and
    // the walk finds nothing that time.
    std::optional<AXElement> webArea;
    testing::waitUntil(
        [&] {
            webArea = window->first(12, [](const AXElement& e) { return e.role() == "AXWebArea"; });
            return webArea.has_value();
        },
        kPatience);
    ASSERT_TRUE(webArea);
    EXPECT_EQ(webArea->document(), server.url("/page.html"));
    EXPECT_EQ(webArea->first(60, [](const AXElement& e) { return e.role() == "paragraph"; }),
              std::nullopt);

    SCOPED_TRACE("the next page, read afresh");
    ASSERT_TRUE(chromium({server.url("/second.html")}).started());
    context = sampleUntilValue(app(), server.url("/second.html"));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->windowTitle, "Second page");

    SCOPED_TRACE("a very long title");
    ASSERT_TRUE(chromium({server.url("/long.html")}).started());
    context = sampleUntilValue(app(), server.url("/long.html"));
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->windowTitle);
    EXPECT_TRUE(context->windowTitle->starts_with("Long xxx"));

    SCOPED_TRACE("a local file, through the generic provider");
    const auto notes = home / "notes";
    std::filesystem::create_directories(notes);
    std::ofstream(notes / "package.json") << "{}";
    std::ofstream(notes / "index.html") << page("Notes");
    ASSERT_TRUE(chromium({"file://" + (notes / "index.html").string()}).started());
    // Once the bus has the window in front with its page's title, every read gives that title,
    // with the file or, when the page's address was not had in time, alone: never another
    // window's address or title.
    ASSERT_TRUE(activeOnTheBus("Notes - Chromium"));
    bool otherWindow = false;
    context = sampleUntil(app("org.example.viewer"), [&](const auto& c) {
        if (!c) return false;
        otherWindow = c->windowTitle != "Notes - Chromium" ||
                      (c->type != ContextType::title && c->value != "~/notes/index.html");
        return otherWindow || c->type != ContextType::title;
    });
    ASSERT_TRUE(context);
    EXPECT_FALSE(otherWindow) << context->value.value_or("-") << " titled "
                              << context->windowTitle.value_or("-");
    EXPECT_EQ(context->type, ContextType::file);
    EXPECT_EQ(context->root, "~/notes");
    EXPECT_EQ(context->windowTitle, "Notes - Chromium");

    SCOPED_TRACE("a private window");
    ASSERT_TRUE(chromium({"--incognito", server.url("/page.html")}).started());
    context = sampleUntilValue(app(), "Private Browsing");
    ASSERT_TRUE(context);
    EXPECT_EQ(context->type, ContextType::title);
    EXPECT_EQ(context->domain, std::nullopt);
    EXPECT_EQ(context->windowTitle, std::nullopt);

    SCOPED_TRACE("a frozen browser");
    auto frozenWindow = application.focusedWindow();
    ASSERT_TRUE(frozenWindow);
    ASSERT_TRUE(browser->signal(SIGSTOP));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(registry.context(app()), std::nullopt);
    EXPECT_EQ(frozenWindow->title().value_or(""), "");
    EXPECT_TRUE(frozenWindow->children().empty());
    // Each of these reads waits out its half second, not the bus's default of 25 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    ASSERT_TRUE(browser->signal(SIGCONT));
    EXPECT_TRUE(sampleUntilValue(app(), "Private Browsing"));

    SCOPED_TRACE("a browser that quits between two reads");
    ASSERT_TRUE(browser->signal(SIGKILL));
    EXPECT_EQ(frozenWindow->title().value_or(""), "");
    EXPECT_EQ(frozenWindow->document(), std::nullopt);
    EXPECT_EQ(registry.context(app()), std::nullopt);
}

// A browser started as users start it shows only its windows on the bus, each holding nothing,
// until a client asks for its pages; the readers ask, once for each run of the browser.
TEST_F(BrowserDesktop, ABrowserStartedAsUsersDoGivesItsPagesOnceAsked) {
    LocalWebServer server({{"/page.html", page("Kelto page")}});
    ASSERT_NE(server.port(), 0);
    ASSERT_TRUE(accessibility->requestProcessTrust());
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        browser = &chromium({server.url("/page.html")}, {},
                            (home / ("profile" + std::to_string(run))).string());
        ASSERT_TRUE(browser->started());
        auto window = busWindow("Kelto page - Chromium");
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->children().empty());

        int samples = 0;
        auto context = sampleUntil(app(), [&](const auto& c) {
            ++samples;
            return c && c->value == server.url("/page.html");
        });
        ASSERT_TRUE(context);
        EXPECT_EQ(context->windowTitle, "Kelto page");
        EXPECT_FALSE(window->children().empty());
        std::printf("run %d: the page was read at sample %d\n", run, samples);
        ASSERT_TRUE(browser->signal(SIGTERM));
        browser->exitCode();
        browser = nullptr;
    }
}

// The private marker is translated: the window's name decides in the browser's language, before
// anything of the page is read.
TEST_F(BrowserDesktop, PrivateWindowsGiveNothingOfTheirPageInEnglishAndGerman) {
    LocalWebServer server({{"/secret.html", page("Confidential page")}});
    ASSERT_NE(server.port(), 0);
    ASSERT_TRUE(accessibility->requestProcessTrust());
    const struct {
        const char* language;
        const char* marker;
    } languages[] = {{"en-US", "(Incognito)"}, {"de", "(anonym)"}};
    int run = 0;
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        browser = &chromium({"--incognito", server.url("/secret.html")},
                            {std::string("LANGUAGE=") + language.language},
                            (home / ("profile" + std::to_string(++run))).string());
        ASSERT_TRUE(browser->started());
        ASSERT_TRUE(busWindow(std::string("Confidential page - Chromium ") + language.marker));
        std::vector<ActivityContext> seen;
        sampleUntil(app(), [&](const auto& c) {
            if (c) seen.push_back(*c);
            return seen.size() >= 5;
        });
        EXPECT_EQ(seen.size(), 5u);
        for (const auto& c : seen) {
            EXPECT_EQ(c.type, ContextType::title);
            EXPECT_EQ(c.value, "Private Browsing");
            EXPECT_EQ(c.domain, std::nullopt);
            EXPECT_EQ(c.windowTitle, std::nullopt);
        }
        ASSERT_TRUE(browser->signal(SIGTERM));
        browser->exitCode();
        browser = nullptr;
    }
}

// The program's GUI thread runs GLib's default main loop all the time while reads go on beside
// it; a page that changes every few milliseconds keeps the browser's events coming. No read may
// end up on that loop: it would take their answers, and moving a connection off it while it
// handles one crashed or spun for ever.
TEST_F(BrowserDesktop, ReadsBesideABusyMainLoopAllAnswerAndNeverStop) {
    const std::string busy =
        "<!DOCTYPE html><html><head><title>Busy</title></head><body><p id=p>0</p><script>"
        "let n = 0; setInterval(() => { document.getElementById('p').textContent = ++n;"
        " const line = document.createElement('div'); line.textContent = 'line ' + n;"
        " document.body.appendChild(line);"
        " if (document.body.children.length > 50) document.body.children[1].remove(); }, 5);"
        "</script></body></html>";
    LocalWebServer server({{"/busy.html", busy}});
    ASSERT_NE(server.port(), 0);
    ASSERT_TRUE(accessibility->requestProcessTrust());
    browser = &chromium({server.url("/busy.html")});
    ASSERT_TRUE(sampleUntilValue(app(), server.url("/busy.html")));

    constexpr int kReads = 3000;
    std::atomic<int> reads = 0, answered = 0, lost = 0, excusedReads = 0;
    // What serves a read: this reader, the browser and the bus between them.
    const testing::Serving serving{.processes = session->accessibilityBusProcesses(),
                                   .mainThreadsOf = {browser->pid()},
                                   .callingThread = true};
    std::thread reader([&] {
        // A read that runs out of time while cores are scarce for the threads that serve it,
        // and those of the browser's rest after it, may be the machine's doing; one that was
        // not held up so lost its answer.
        bool excused = false;
        for (int i = 0; i < kReads; ++i) {
            const testing::CoreScarcity scarcity(serving);
            auto context = registry.context(app());
            if (context && context->value == server.url("/busy.html")) {
                ++answered;
                excused = false;
            } else if (!(excused = excused || scarcity.wasScarce())) {
                ++lost;
            } else {
                ++excusedReads;
            }
            ++reads;
        }
    });
    // As the GUI thread's loop does; a stuck reader shows as reads that stop coming.
    for (auto end = std::chrono::steady_clock::now() + 300s;
         reads < kReads && std::chrono::steady_clock::now() < end;) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(200us);
    }
    ASSERT_EQ(reads.load(), kReads) << "the reads stopped";
    reader.join();
    EXPECT_EQ(lost.load(), 0);
    std::printf("%d of %d reads answered, %d unanswered while cores were scarce\n",
                answered.load(), kReads, excusedReads.load());
}

TEST(AtspiAccessibility, WithoutAnAccessibilityBusNothingIsTrustedOrRead) {
    ScopedEnvironment noBus({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelto-bus"},
                             {"DISPLAY", std::nullopt},
                             {"AT_SPI_BUS_ADDRESS", std::nullopt}});
    auto accessibility = std::make_shared<platform::AtspiAccessibility>();
    EXPECT_FALSE(accessibility->isProcessTrusted());
    EXPECT_FALSE(accessibility->requestProcessTrust());
    // Titles from X11 are still read then.
    auto desktop = platform::desktopAccessibility(nullptr);
    EXPECT_FALSE(desktop->isProcessTrusted());
    EXPECT_TRUE(desktop->canReadWindows());
    ProjectRootResolver roots("/nonexistent-home");
    auto registry = standardRegistry(accessibility, roots);
    EXPECT_EQ(registry.context({getpid(), kChromiumID, "Chromium"}), std::nullopt);
    EXPECT_EQ(registry.context({getpid(), "org.example.editor", "Editor"}), std::nullopt);
}

}  // namespace
}  // namespace kelto
