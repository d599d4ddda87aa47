/*
 * Tests that ContextProviderRegistry hands each app to the first provider whose canHandle accepts
 * its id, and that this provider's answer ends the lookup, even when it is none or an exception.
 * StubProvider counts its calls, so a test can prove that later providers were never asked.
 * RegistryTest builds a small registry by hand over FakeWindow's accessibility.
 * StandardRegistryTest builds the standard registry, with fake automation scripts that grant
 * Finder and a fake window whose title, document and page point at notes.txt. Trust tests count
 * requests and permission checks to show that nothing is read while accessibility is untrusted or
 * absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "fake_window.h"
#include "platform/fake/fake_automation_scripts.h"
#include "platform/fallback_accessibility.h"
#include "tracking/context_provider_registry.h"
#include "tracking/providers/apple_script_runner.h"
#include "tracking/providers/automation_access.h"
#include "tracking/providers/finder_provider.h"

namespace kelto {
namespace {

// Claims every id that starts with its prefix, so the empty prefix claims all ids and acts as the
// generic provider at the end.
class StubProvider : public ContextProvider {
public:
    StubProvider(std::string prefix, std::optional<ActivityContext> answer, bool throws = false)
        : prefix_(std::move(prefix)), answer_(std::move(answer)), throws_(throws) {}
    bool canHandle(std::string_view bundleID) const override {
        return bundleID.starts_with(prefix_);
    }
    std::optional<ActivityContext> context(const AppIdentity&) const override {
        // Counted before the throw, so a throwing stub still shows that it was asked.
        ++asked;
        if (throws_) throw std::runtime_error("unreadable");
        return answer_;
    }
    mutable std::atomic<int> asked{0};

private:
    std::string prefix_;
    std::optional<ActivityContext> answer_;
    bool throws_;
};

struct RegistryTest : ::testing::Test {
    FakeWindow fake;
    // Kept as a shared_ptr outside the registry so tests can read its call count.
    std::shared_ptr<StubProvider> generic =
        std::make_shared<StubProvider>("", ActivityContext::title("generic"));
    // The order matters: "org.browser" and "org.broken" come before "org.", so their ids never
    // reach the "specific" stub.
    ContextProviderRegistry registry{
        {
            std::make_shared<StubProvider>("org.browser", std::nullopt),
            std::make_shared<StubProvider>("org.broken", ActivityContext{}, true),
            std::make_shared<StubProvider>("org.", ActivityContext::title("specific")),
            generic,
        },
        fake.accessibility};

    std::optional<ActivityContext> ask(std::string id) { return registry.context(fake.app(id)); }
};

TEST_F(RegistryTest, TheFirstProviderThatClaimsAnAppServesIt) {
    EXPECT_EQ(ask("org.editor"), ActivityContext::title("specific"));
    EXPECT_EQ(ask("com.other"), ActivityContext::title("generic"));
    // "org.browser.beta" is claimed by the "org.browser" stub, which answers none; "org." would
    // have answered "specific", so none shows that the lookup stops at the first claim.
    EXPECT_EQ(ask("org.browser.beta"), std::nullopt);  // no fall-through
    EXPECT_EQ(ask("org.broken"), std::nullopt);
    // Only "com.other" got to the generic stub, because each "org." id was claimed earlier.
    EXPECT_EQ(generic->asked, 1);
    // With no providers, no one claims "any", so the answer is none.
    registry.providers.clear();
    EXPECT_EQ(ask("any"), std::nullopt);
}

TEST_F(RegistryTest, WithoutTrustNoProviderIsAsked) {
    fake.accessibility->setTrusted(false);
    EXPECT_EQ(ask("org.editor"), std::nullopt);
    EXPECT_EQ(ask("com.other"), std::nullopt);
    // Zero calls shows that trust is checked before any provider is asked.
    EXPECT_EQ(generic->asked, 0);

    // A null accessibility also gives none, even once the fake is trusted again.
    registry.accessibility = nullptr;
    fake.accessibility->setTrusted(true);
    EXPECT_EQ(ask("com.other"), std::nullopt);
}

struct StandardRegistryTest : ::testing::Test {
    FakeWindow fake;
    FakeRoots roots;
    std::shared_ptr<platform::FakeAutomationScripts> system =
        std::make_shared<platform::FakeAutomationScripts>();
    // The automation access and the script runner share one fake system, and the JetBrains
    // projects have home "/Users/me" and an empty list.
    ContextProviderRegistry registry = ContextProviderRegistry::standard(
        ContextOptions{}, roots.resolver, std::make_shared<AutomationAccess>(system),
        std::make_shared<AppleScriptRunner>(system), fake.accessibility,
        std::make_shared<JetBrainsProjects>("/Users/me",
                                            [] { return std::vector<std::string>{}; }));

    std::optional<ActivityContext> ask(std::string id) { return registry.context(fake.app(id)); }

    // Finder is granted and its script answers "/Users/me/Documents/", which comes back as
    // "~/Documents" below.
    StandardRegistryTest() {
        system->setPermission("com.apple.finder", platform::AutomationScripts::kGranted);
        system->setScript(std::string(FinderProvider::script), "/Users/me/Documents/");
        fake.setTitle("Page \u2014 Mozilla Firefox");
        fake.setDocument("file:///Users/me/notes.txt");
        fake.showPage("Page", "file:///Users/me/notes.txt");
    }
};

TEST_F(StandardRegistryTest, EachApplicationGoesToItsProvider) {
    // The file is shown relative to the home as "~/notes.txt", and the full window title is kept.
    auto file = ActivityContext{ContextType::file, "~/notes.txt", std::nullopt, std::nullopt,
                                "Page \u2014 Mozilla Firefox"};
    auto page = file;
    page.windowTitle = "Page";
    // Chrome reports the same file, but its window title is the page's title, "Page".
    EXPECT_EQ(ask("com.google.Chrome"), page);
    EXPECT_EQ(ask("org.mozilla.firefox"), ActivityContext::title("Page"));
    EXPECT_EQ(ask("com.apple.finder")->value, "~/Documents");
    EXPECT_EQ(ask("com.apple.Terminal")->type, ContextType::folder);
    EXPECT_EQ(ask("com.jetbrains.intellij"), file);
    EXPECT_EQ(ask("org.example.editor"), file);
    EXPECT_EQ(ask("com.apple.safari"), file);  // ids are matched exactly
}

// Linux applications keep their own ids and are served by their family's provider: two
// terminals are two apps with one provider.
TEST_F(StandardRegistryTest, LinuxIdsGoToTheirFamilysProvider) {
    // The standard providers, in the order the registry asks them.
    const auto& p = registry.providers;
    const struct {
        const char* id;
        std::size_t provider;  // position in the standard registry
    } cases[] = {
        {"chromium", 0},         {"Chromium", 0},           {"google-chrome", 0},
        {"brave-browser", 0},    {"firefox-esr", 2},        {"org.mozilla.firefox", 2},
        {"torbrowser", 2},       {"org.gnome.Nautilus", 3}, {"pcmanfm-qt", 3},
        {"org.kde.konsole", 4},  {"XTerm", 4},              {"debian-xterm", 4},
        {"kitty", 4},            {"jetbrains-idea-ce", 5},  {"jetbrains-pycharm", 5},
        {"org.example.Notes", 6}, {"chromium-notes", 6},    {"konsole2", 6},
    };
    for (const auto& c : cases) {
        // Applies the first-claim rule by hand: the index of the first provider whose canHandle
        // accepts the id, or providers.size() when none does.
        auto claims = std::find_if(p.begin(), p.end(),
                                   [&](const auto& provider) { return provider->canHandle(c.id); });
        EXPECT_EQ(claims - p.begin(), static_cast<std::ptrdiff_t>(c.provider)) << c.id;
    }
    // "torbrowser" belongs to the Firefox family, yet its value is "Private Browsing" rather than
    // the page.
    EXPECT_EQ(ask("torbrowser")->value, "Private Browsing");
    EXPECT_EQ(ask("kitty")->type, ContextType::folder);
}

// The desktop's reader: the bus while it is on, the window system's titles always. The
// browser follows the bus both ways, failing closed without it; other applications keep their
// titles.
TEST(StandardRegistry, BrowsersFollowTheAccessibilityBusBothWaysAndOthersKeepTheirTitles) {
    // Two fake readers: the bus one sees a page, and the x11 one, marked as windowSystem, sees
    // only titles. FallbackAccessibility puts them behind one interface.
    FakeWindow bus;
    bus.setTitle("Inbox - Chromium");
    bus.showPage("Inbox", "https://mail.example/");
    FakeWindow x11;
    x11.setTitle("Inbox - Chromium");
    x11.window->setSource(platform::ElementSource::windowSystem);
    x11.application->setSource(platform::ElementSource::windowSystem);
    FakeRoots roots;
    auto system = std::make_shared<platform::FakeAutomationScripts>();
    auto registry = ContextProviderRegistry::standard(
        ContextOptions{}, roots.resolver, std::make_shared<AutomationAccess>(system),
        std::make_shared<AppleScriptRunner>(system),
        std::make_shared<platform::FallbackAccessibility>(bus.accessibility, x11.accessibility));

    const auto page = ActivityContext::url("https://mail.example/", "Inbox", ContextOptions{});
    // Switching off, on, off, on shows that the browser follows the bus in each direction, not
    // just once.
    for (bool on : {false, true, false, true}) {
        SCOPED_TRACE(on ? "bus on" : "bus off");
        bus.accessibility->setTrusted(on);
        // With the bus off, the browser gets none rather than falling back to the x11 title.
        EXPECT_EQ(registry.context(bus.app("chromium", "Chromium Web Browser")),
                  on ? page : std::nullopt);
        EXPECT_EQ(registry.context(bus.app("org.example.Mail"))->windowTitle,
                  "Inbox - Chromium");
    }
    // The browser on the bus was asked for its pages through the desktop's reader.
    EXPECT_EQ(bus.application->writes(), 2);
}

// Browsers of the Chromium family give their pages only from the bus, and join it only when it
// was on as they started: while it is off every one of them needs a restart, once it is on
// those that are not on it.
TEST_F(StandardRegistryTest, BrowsersThatGiveTheirPagesOnlyAfterARestart) {
    // An element from the window system stands for a Chromium at pid 9 that is not on the bus.
    auto offTheBus = platform::FakeElement::make();
    offTheBus->setSource(platform::ElementSource::windowSystem);
    fake.accessibility->setApplication(9, offTheBus);
    const std::vector<platform::RunningApplication> running = {
        {9, "chromium", "Chromium"},
        {8, "google-chrome", "Chrome"},
        {7, "org.example.editor", "Editor"},
        {10, "chromium", "Chromium"},
        {11, std::nullopt, "No id"},
    };
    // Only pid 9 is listed. Chrome and the pid 10 Chromium are on the bus, the editor is not a
    // browser, and pid 11 has no id.
    EXPECT_EQ(registry.browsersToRestartForPages(running), std::vector<std::string>{"Chromium"});
    EXPECT_TRUE(registry.needsRestartForPages({9, "chromium", "Chromium"}));
    EXPECT_FALSE(registry.needsRestartForPages({8, "google-chrome", "Chrome"}));
    EXPECT_FALSE(registry.needsRestartForPages({9, "org.example.editor", "Editor"}));
    fake.accessibility->setTrusted(false);
    // With the bus off, every browser of the family is listed, each name once in running order,
    // although two Chromium processes run.
    EXPECT_EQ(registry.browsersToRestartForPages(running),
              (std::vector<std::string>{"Chromium", "Chrome"}));
    // While the bus is off, the check for a single app answers false even though the list above
    // names it.
    EXPECT_FALSE(registry.needsRestartForPages({9, "chromium", "Chromium"}));
}

TEST_F(StandardRegistryTest, AProviderThatFindsNothingEndsTheLookup) {
    // A blank title leaves the Firefox provider with nothing to report.
    fake.setTitle(" ");
    EXPECT_EQ(ask("org.mozilla.firefox"), std::nullopt);  // the generic one would read the file
    fake.closeWindow();
    EXPECT_EQ(ask("com.google.Chrome"), std::nullopt);
}

TEST_F(StandardRegistryTest, WithoutTrustNothingIsRead) {
    fake.accessibility->setTrusted(false);
    for (const char* id : {"com.apple.finder", "org.torproject.torbrowser", "com.google.Chrome",
                           "org.example.editor"}) {
        EXPECT_EQ(ask(id), std::nullopt) << id;
    }
    // No application requests and no Finder permission checks show that trust is checked before
    // any provider touches accessibility or automation.
    EXPECT_EQ(fake.accessibility->applicationRequests(), 0);
    EXPECT_EQ(system->permissionChecks("com.apple.finder"), 0);
}

}  // namespace
}  // namespace kelto
