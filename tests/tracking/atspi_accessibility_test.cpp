#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "context_printer.h"
#include "desktop_session.h"
#include "local_web_server.h"
#include "platform/linux/atspi_accessibility.h"
#include "support/chromium_command.h"
#include "platform/linux/desktop_accessibility.h"
#include "platform/linux/linux_automation_scripts.h"
#include "platform/linux/x11_accessibility.h"
#include "tracking/context_provider_registry.h"
#include "tracking/project_root_resolver.h"
#include "tracking/providers/apple_script_runner.h"
#include "tracking/providers/automation_access.h"
#include "tracking/providers/ax_element.h"

namespace kelto {
namespace {

using namespace std::chrono_literals;
using test_support::DesktopSession;
using test_support::LocalWebServer;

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
struct BrowserDesktop : ::testing::Test {
    std::unique_ptr<DesktopSession> session;
    std::shared_ptr<platform::AtspiAccessibility> accessibility;
    std::unique_ptr<ProjectRootResolver> roots;
    ContextProviderRegistry registry;
    std::string profile;
    pid_t browser = 0;

    void SetUp() override {
        if (!DesktopSession::findProgram("chromium")) {
            GTEST_SKIP() << "Chromium is not installed (package chromium)";
        }
        if (!std::filesystem::exists("/usr/share/dbus-1/services/org.a11y.Bus.service")) {
            GTEST_SKIP() << "no accessibility bus launcher (package at-spi2-core)";
        }
        std::string whyNot;
        session = DesktopSession::start(whyNot);
        if (!session) GTEST_SKIP() << whyNot;
        accessibility = std::make_shared<platform::AtspiAccessibility>();
        roots = std::make_unique<ProjectRootResolver>(session->home().string());
        registry = standardRegistry(accessibility, *roots);
        profile = (session->home() / "profile").string();
        std::filesystem::create_directories(profile);
    }

    void TearDown() override {
        if (browser > 0) kill(browser, SIGCONT);
        session.reset();
    }

    std::optional<pid_t> chromium(std::vector<std::string> extra) {
        auto argv = testing::chromiumCommand(profile, extra);
        return session->launch(argv);
    }

    AppIdentity app(const std::string& bundleID = kChromiumID) const {
        return {browser, bundleID, "Chromium"};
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

    auto pid = chromium({server.url("/page.html")});
    ASSERT_TRUE(pid);
    browser = *pid;

    SCOPED_TRACE("a web page, 50 levels deep");
    auto context = sampleUntilValue(app(), server.url("/page.html"));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->type, ContextType::url);
    EXPECT_EQ(context->domain, "127.0.0.1");
    EXPECT_EQ(context->windowTitle, "Kelto page");

    // The tree as the readers see it: one focused window, the page as a web area that bounded
    // searches find but never enter.
    auto application = AXElement::application(*accessibility, browser, AXElement::kTimeout);
    auto window = application.focusedWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isSame(*application.focusedWindow()));
    EXPECT_EQ(window->title(), "Kelto page - Chromium");
    EXPECT_FALSE(window->children().empty());
    auto webArea = window->first(12, [](const AXElement& e) { return e.role() == "AXWebArea"; });
    ASSERT_TRUE(webArea);
    EXPECT_EQ(webArea->document(), server.url("/page.html"));
    EXPECT_EQ(webArea->first(60, [](const AXElement& e) { return e.role() == "paragraph"; }),
              std::nullopt);

    SCOPED_TRACE("the next page, read afresh");
    ASSERT_TRUE(chromium({server.url("/second.html")}));
    context = sampleUntilValue(app(), server.url("/second.html"));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->windowTitle, "Second page");

    SCOPED_TRACE("a very long title");
    ASSERT_TRUE(chromium({server.url("/long.html")}));
    context = sampleUntilValue(app(), server.url("/long.html"));
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->windowTitle);
    EXPECT_TRUE(context->windowTitle->starts_with("Long xxx"));

    SCOPED_TRACE("a local file, through the generic provider");
    const auto notes = session->home() / "notes";
    std::filesystem::create_directories(notes);
    std::ofstream(notes / "package.json") << "{}";
    std::ofstream(notes / "index.html") << page("Notes");
    ASSERT_TRUE(chromium({"file://" + (notes / "index.html").string()}));
    context = sampleUntilValue(app("org.example.viewer"), "~/notes/index.html");
    ASSERT_TRUE(context);
    EXPECT_EQ(context->type, ContextType::file);
    EXPECT_EQ(context->root, "~/notes");
    EXPECT_EQ(context->windowTitle, "Notes - Chromium");

    SCOPED_TRACE("a private window");
    ASSERT_TRUE(chromium({"--incognito", server.url("/page.html")}));
    context = sampleUntilValue(app(), "Private Browsing");
    ASSERT_TRUE(context);
    EXPECT_EQ(context->type, ContextType::title);
    EXPECT_EQ(context->domain, std::nullopt);
    EXPECT_EQ(context->windowTitle, std::nullopt);

    SCOPED_TRACE("a frozen browser");
    auto frozenWindow = application.focusedWindow();
    ASSERT_TRUE(frozenWindow);
    ASSERT_EQ(kill(browser, SIGSTOP), 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(registry.context(app()), std::nullopt);
    EXPECT_EQ(frozenWindow->title().value_or(""), "");
    EXPECT_TRUE(frozenWindow->children().empty());
    // Each of these reads waits out its half second, not the bus's default of 25 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    ASSERT_EQ(kill(browser, SIGCONT), 0);
    EXPECT_TRUE(sampleUntilValue(app(), "Private Browsing"));

    SCOPED_TRACE("a browser that quits between two reads");
    ASSERT_EQ(kill(browser, SIGKILL), 0);
    EXPECT_EQ(frozenWindow->title().value_or(""), "");
    EXPECT_EQ(frozenWindow->document(), std::nullopt);
    EXPECT_EQ(registry.context(app()), std::nullopt);
}

// Sets environment variables for one test and puts them back after it.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(AtspiAccessibility, WithoutAnAccessibilityBusNothingIsTrustedOrRead) {
    ScopedEnvironment noBus{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelto-bus"},
                            {"DISPLAY", nullptr},
                            {"AT_SPI_BUS_ADDRESS", nullptr}};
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
