#include <gtest/gtest.h>

#include "fake_window.h"
#include "tracking/providers/chromium_browser_provider.h"
#include "tracking/providers/firefox_browser_provider.h"
#include "tracking/providers/safari_provider.h"
#include "tracking/providers/window_flag_cache.h"

namespace kelto {
namespace {

using platform::FakeElement;

const ActivityContext kPrivate{ContextType::title, "Private Browsing", std::nullopt, std::nullopt,
                               std::nullopt};

ActivityContext urlContext(std::string value, std::optional<std::string> domain,
                           std::optional<std::string> title) {
    return ActivityContext{ContextType::url, std::move(value), std::move(domain), std::nullopt,
                           std::move(title)};
}

TEST(ChromiumBrowserProvider, PrivateWindowsByTitle) {
    const std::string longTitle(100 * 1024, 'x');
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {"New Tab - Google Chrome (Incognito)", true},
        {"Report (final) - Google Chrome", false},
        {"Docs - Work (Personal)", true},
        {"Inbox - Microsoft\u200B Edge - InPrivate", true},
        {"Mail - Private", true},
        {"Bing and [InPrivate] tabs", true},
        {"[INPRIVATE]", true},
        {"ends with [inPrivate]", true},
        {"Plain title", false},
        {"Plain (Incognito)", false},                      // no " - "
        {"A-B (Incognito)", false},                        // hyphen without spaces
        {"Page \u2014 Google Chrome (Incognito)", false},  // em dash is not the separator
        {"Incognito - Google Chrome", false},              // only the tail counts
        {longTitle + " - Google Chrome", false},
        {longTitle + " - Google Chrome (Incognito)", true},
        {longTitle + "[InPrivate]", true},
        {std::nullopt, false},
    };
    for (const auto& [title, expected] : cases) {
        EXPECT_EQ(ChromiumBrowserProvider::isPrivate(title), expected)
            << title.value_or("<none>").substr(0, 60);
    }
}

TEST(ChromiumBrowserProvider, PageTitleDropsTheBrowserName) {
    const struct {
        const char* title;
        const char* appName;
        const char* expected;
    } cases[] = {
        {"Inbox - Google Chrome", "Google Chrome", "Inbox"},
        {"Inbox - Google Chrome", "Brave Browser", "Inbox - Google Chrome"},
        {"A - B", "Google Chrome", "A - B"},
        {"a - b - Google Chrome", "Google Chrome", "a - b"},
        {"Inbox - google chrome", "  GOOGLE  Chrome", "Inbox"},
        {"Inbox - Google Chrome", "", "Inbox - Google Chrome"},
        {"Inbox - Google Chrome", "   ", "Inbox - Google Chrome"},
        {"Inbox \u2014 Google Chrome", "Google Chrome", "Inbox \u2014 Google Chrome"},
        {"Inbox - Brave", "Brave Browser", "Inbox"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChromiumBrowserProvider::pageTitle(c.title, c.appName), c.expected) << c.title;
    }
}

struct ChromiumTest : ::testing::Test {
    FakeWindow fake;
    FakeRoots roots;
    ChromiumBrowserProvider provider{ContextOptions{}, roots.resolver, fake.accessibility};
    AppIdentity chrome = fake.app("com.google.Chrome", "Google Chrome");
};

TEST_F(ChromiumTest, ReadsTheAddressWithThePageTitle) {
    fake.setTitle(" Inbox - Google Chrome ");
    fake.showPage(" Inbox ", " https://Mail.Google.com/mail/u/0/?tab=rm#inbox \n");
    EXPECT_EQ(provider.context(chrome),
              urlContext("https://mail.google.com/mail/u/0/", "mail.google.com", "Inbox"));
    EXPECT_EQ(fake.accessibility->lastTimeout(), 0.5f);
    // The browser was asked to describe its pages.
    EXPECT_EQ(fake.application->writes(), 1);
}

// A browser builds the tree of its pages, and marks its front window, only once a client asks:
// the question comes before the window is looked for, and a browser that takes no question is
// read all the same.
TEST_F(ChromiumTest, AsksTheBrowserForItsPagesBeforeLookingForTheWindow) {
    const auto inbox = urlContext("https://mail.example/", "mail.example", "Inbox");
    fake.setTitle("Inbox - Google Chrome");
    fake.showPage("Inbox", "https://mail.example/");
    fake.closeWindow();
    fake.application->setOnWrite([&](const std::string& name) {
        if (name == "AXManualAccessibility") fake.application->set("AXFocusedWindow", fake.window);
    });
    EXPECT_EQ(provider.context(chrome), inbox);

    FakeWindow refusing;
    refusing.application->refuseWrites("AXManualAccessibility");
    refusing.setTitle("Inbox - Google Chrome");
    refusing.showPage("Inbox", "https://mail.example/");
    ChromiumBrowserProvider other{ContextOptions{}, roots.resolver, refusing.accessibility};
    EXPECT_EQ(other.context(chrome), inbox);
}

// The window's name alone decides: nothing of the page is read, in any language of the
// browser.
TEST_F(ChromiumTest, APrivateWindowHidesAddressAndTitle) {
    fake.showPage("Secret", "https://secret.example/");
    for (const char* name : {"New Tab - Google Chrome (Incognito)", "Secret - Chromium (anonym)",
                             "Secret (x) - Chromium (Inkognito)"}) {
        fake.setTitle(name);
        EXPECT_EQ(provider.context(chrome), kPrivate) << name;
    }
    EXPECT_EQ(fake.page->reads(), 0);
    EXPECT_EQ(fake.window->reads(), 3);  // the name only
}

// The window's name follows a switch of tabs a moment late, and the address bar's suggestions
// are a page of the browser's own over the page: title and address always come from the one
// page the user sees.
TEST_F(ChromiumTest, TitleAndAddressComeFromTheSamePage) {
    fake.setTitle("Old page - Google Chrome");
    fake.showPage("New page", "https://new.example/");
    const auto fresh = urlContext("https://new.example/", "new.example", "New page");
    EXPECT_EQ(provider.context(chrome), fresh);

    auto suggestions = FakeElement::make(
        {{"AXTitle", "Omnibox Popup"}, {"AXDocument", "chrome://omnibox-popup.top-chrome/"}});
    fake.showPages({suggestions, fake.page});
    EXPECT_EQ(provider.context(chrome), fresh);
    EXPECT_EQ(suggestions->reads(), 1);  // its address only

    SCOPED_TRACE("a page without a title of its own");
    fake.page->set("AXTitle", "");
    EXPECT_EQ(provider.context(chrome),
              urlContext("https://new.example/", "new.example", std::nullopt));
}

// While a page loads its address is empty: the window keeps its page for a few passes, and
// nothing stands in for another window or a window under another name.
TEST_F(ChromiumTest, APageWithoutAddressYetIsNoPage) {
    const auto inbox = urlContext("https://mail.example/", "mail.example", "Inbox");
    fake.setTitle("Inbox - Google Chrome");
    fake.showPage("Inbox", "https://mail.example/");
    ASSERT_EQ(provider.context(chrome), inbox);
    fake.page->set("AXDocument", "");
    EXPECT_EQ(provider.context(chrome), inbox);
    fake.setTitle("mail.example/next - Google Chrome");
    EXPECT_EQ(provider.context(chrome), std::nullopt);
    fake.showPages({FakeElement::make({{"AXDocument", "chrome://omnibox-popup.top-chrome/"}})});
    EXPECT_EQ(provider.context(chrome), std::nullopt);
}

TEST_F(ChromiumTest, DocumentsThatAreNoWebAddresses) {
    roots.folders["/Users/me/notes"] = {".git"};
    const struct {
        const char* document;
        std::optional<ActivityContext> expected;
    } cases[] = {
        {"file:///Users/me/notes/index.html",
         ActivityContext{ContextType::file, "~/notes/index.html", std::nullopt, "~/notes",
                         "Notes"}},
        {"file:///x%20y/",
         ActivityContext{ContextType::folder, "/x y", std::nullopt, std::nullopt, "Notes"}},
        {"chrome://newtab", urlContext("chrome://newtab", std::nullopt, "Notes")},
        {"javascript:alert(1)", urlContext("javascript:alert(1)", std::nullopt, "Notes")},
        {"not a url", ActivityContext::title("Notes")},
    };
    for (const auto& c : cases) {
        // Another window each time: nothing read before stands in.
        FakeWindow window;
        window.setTitle("Notes - Google Chrome");
        window.showPage("Notes", c.document);
        ChromiumBrowserProvider reader{ContextOptions{}, roots.resolver, window.accessibility};
        EXPECT_EQ(reader.context(chrome), c.expected) << c.document;
    }
}

TEST_F(ChromiumTest, WithoutWindowOrTitle) {
    EXPECT_EQ(provider.context(chrome), std::nullopt);
    fake.window->set("AXTitle", 12.0);
    fake.showPage("Page", "https://example.com/");
    EXPECT_EQ(provider.context(chrome), std::nullopt);
    fake.closeWindow();
    EXPECT_EQ(provider.context(chrome), std::nullopt);
}

// On X11 a private window has the same title as any other: only the browser's own tree may
// give a title or an address.
TEST_F(ChromiumTest, AWindowTheBrowserDoesNotDescribeGivesNothing) {
    fake.setTitle("Secret - Chromium");
    fake.showPage("Secret", "https://secret.example/");
    fake.window->setSource(platform::ElementSource::windowSystem);
    EXPECT_EQ(provider.context(chrome), std::nullopt);
    fake.window->setSource(platform::ElementSource::application);
    fake.window->remove("AXTitle");
    EXPECT_EQ(provider.context(chrome), std::nullopt);
    fake.setTitle("   ");
    EXPECT_EQ(provider.context(chrome), std::nullopt);
}

// A read that fails once does not downgrade a window, and never lends one window's page to
// another: a private window opened from a normal one is another window.
TEST_F(ChromiumTest, AFailedReadKeepsTheSameWindowsLastPageForAFewPasses) {
    const auto inbox = urlContext("https://mail.example/", "mail.example", "Inbox");
    fake.setTitle("Inbox - Google Chrome");
    fake.showPage("Inbox", "https://mail.example/");
    ASSERT_EQ(provider.context(chrome), inbox);

    fake.window->remove("AXShownWebAreas");
    for (int pass = 0; pass < WindowContextMemory::kMaxLends; ++pass) {
        EXPECT_EQ(provider.context(chrome), inbox) << pass;
    }
    EXPECT_EQ(provider.context(chrome), std::nullopt);

    SCOPED_TRACE("an unreadable title");
    fake.showPage("Inbox", "https://mail.example/");
    ASSERT_EQ(provider.context(chrome), inbox);
    fake.window->remove("AXTitle");
    EXPECT_EQ(provider.context(chrome), inbox);

    SCOPED_TRACE("another page of the window");
    fake.setTitle("Other - Google Chrome");
    fake.window->remove("AXShownWebAreas");
    EXPECT_EQ(provider.context(chrome), std::nullopt);

    SCOPED_TRACE("another window");
    fake.setTitle("Inbox - Google Chrome");
    fake.showPage("Inbox", "https://mail.example/");
    ASSERT_EQ(provider.context(chrome), inbox);
    auto incognito = FakeElement::make();
    fake.application->set("AXFocusedWindow", incognito);
    EXPECT_EQ(provider.context(chrome), std::nullopt);
    incognito->set("AXTitle", "Inbox - Google Chrome");
    EXPECT_EQ(provider.context(chrome), std::nullopt);
}

// The browser's bubbles and prompts (site information, permissions) are windows of their own
// that name the site but carry no private marker, whichever window opened them.
TEST_F(ChromiumTest, AWindowWithoutAPageGivesNothingWhateverOpenedIt) {
    fake.setTitle("Secret - Google Chrome (Incognito)");
    fake.showPage("Secret", "https://secret.example/");
    ASSERT_EQ(provider.context(chrome), kPrivate);
    auto bubble = FakeElement::make();
    bubble->set("AXTitle", "secret.example");
    fake.application->set("AXFocusedWindow", bubble);
    EXPECT_EQ(provider.context(chrome), std::nullopt);

    fake.application->set("AXFocusedWindow", fake.window);
    fake.setTitle("Inbox - Google Chrome");
    fake.showPage("Inbox", "https://mail.example/");
    ASSERT_EQ(provider.context(chrome),
              urlContext("https://mail.example/", "mail.example", "Inbox"));
    fake.application->set("AXFocusedWindow", bubble);
    EXPECT_EQ(provider.context(chrome), std::nullopt);
}

TEST(FirefoxBrowserProvider, TitlesWithTheEmDash) {
    const struct {
        const char* title;
        bool isPrivate;
        const char* pageTitle;
    } cases[] = {
        {"Page \u2014 Mozilla Firefox", false, "Page"},
        {"Page \u2014 Mozilla Firefox Private Browsing", true, "Page"},
        {"Page \u2014 Mozilla Firefox (PRIVATE BROWSING)", true, "Page"},
        {"Page - Mozilla Firefox Private Browsing", false,
         "Page - Mozilla Firefox Private Browsing"},
        {"Page \u2013 Mozilla Firefox", false, "Page \u2013 Mozilla Firefox"},
        {"Notes \u2014 Zen Browser", false, "Notes"},
        {"Notes \u2014 Other", false, "Notes \u2014 Other"},
        {"A \u2014 B \u2014 LibreWolf", false, "A \u2014 B"},
        {"Private Browsing \u2014 Notes", false, "Private Browsing \u2014 Notes"},
        {"Mozilla Firefox", false, "Mozilla Firefox"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirefoxBrowserProvider::isPrivate(std::string(c.title)), c.isPrivate) << c.title;
        EXPECT_EQ(FirefoxBrowserProvider::pageTitle(c.title), c.pageTitle) << c.title;
    }
    EXPECT_FALSE(FirefoxBrowserProvider::isPrivate(std::nullopt));
}

TEST(FirefoxBrowserProvider, Contexts) {
    FakeWindow fake;
    FirefoxBrowserProvider provider(fake.accessibility);
    fake.setTitle("Page \u2014 Mozilla Firefox");
    fake.setDocument("https://example.com/");
    EXPECT_EQ(provider.context(fake.app("org.mozilla.firefox")), ActivityContext::title("Page"));
    fake.setTitle("Page \u2014 Mozilla Firefox Private Browsing");
    EXPECT_EQ(provider.context(fake.app("org.mozilla.firefox")), kPrivate);
    fake.setTitle("  ");
    EXPECT_EQ(provider.context(fake.app("org.mozilla.firefox")), std::nullopt);
    // Windows whose titles do not end with the browser's name: private ones in other languages,
    // the browser's own windows about any window's page, a window without a page.
    for (const char* title :
         {"Page \u2014 Mozilla Firefox (Privater Modus)",
          "Page \u2014 Mozilla Firefox Navigation priv\u00e9e",
          "Page Info \u2014 https://secret.example/", "Mozilla Firefox", "Page \u2014 Other"}) {
        fake.setTitle(title);
        EXPECT_EQ(provider.context(fake.app("firefox-esr")), std::nullopt) << title;
    }
    for (const char* title : {"Page \u2014 Firefox Developer Edition", "Page \u2014 Zen Browser",
                              "Page \u2014 Firefox Nightly ", "Page \u2014 LibreWolf"}) {
        fake.setTitle(title);
        EXPECT_EQ(provider.context(fake.app("firefox")), ActivityContext::title("Page")) << title;
    }

    // Tor Browser is private even without a window, and nothing is read.
    fake.closeWindow();
    int requests = fake.accessibility->applicationRequests();
    EXPECT_EQ(provider.context(fake.app("org.torproject.torbrowser")), kPrivate);
    EXPECT_EQ(fake.accessibility->applicationRequests(), requests);
    EXPECT_EQ(provider.context(fake.app("org.mozilla.firefox")), std::nullopt);
}

// A Safari window: a toolbar holding the address field two levels down, and a web area.
struct SafariTest : ::testing::Test {
    FakeWindow fake;
    std::shared_ptr<FakeElement> field =
        FakeElement::make({{"AXIdentifier", "WEB_BROWSER_ADDRESS_AND_SEARCH_FIELD"},
                           {"AXValue", " https://www.apple.com/mac/?x=1 "},
                           {"AXFocused", false}});
    std::shared_ptr<FakeElement> group = FakeElement::make({{"AXRole", "AXGroup"}});
    std::shared_ptr<FakeElement> toolbar = FakeElement::make({{"AXRole", "AXToolbar"}});
    std::shared_ptr<FakeElement> web = FakeElement::make({{"AXRole", "AXWebArea"}});
    std::shared_ptr<WindowFlagCache> flags = std::make_shared<WindowFlagCache>(50);
    SafariProvider provider{ContextOptions{}, fake.accessibility, flags};
    AppIdentity safari = fake.app("com.apple.Safari", "Safari");

    SafariTest() {
        group->setChildren({field});
        toolbar->setChildren({group});
        fake.window->setChildren({FakeElement::make({{"AXRole", "AXButton"}}), toolbar, web});
        fake.setTitle("Apple");
    }
};

TEST_F(SafariTest, ReadsTheAddressField) {
    EXPECT_EQ(provider.context(safari),
              urlContext("https://www.apple.com/mac/", "apple.com", "Apple"));
}

TEST_F(SafariTest, FallsBackToTheTitle) {
    field->set("AXFocused", true);  // the user is typing
    EXPECT_EQ(provider.context(safari), ActivityContext::title("Apple"));
    field->set("AXFocused", false);
    field->set("AXValue", "not an address");
    EXPECT_EQ(provider.context(safari), ActivityContext::title("Apple"));
    field->set("AXValue", 1.0);
    EXPECT_EQ(provider.context(safari), ActivityContext::title("Apple"));
    field->set("AXValue", "https://apple.com/");
    EXPECT_EQ(provider.context(safari), urlContext("https://apple.com/", "apple.com", "Apple"));
    // Four levels below the toolbar is found, five is too deep.
    auto outer = FakeElement::make();
    auto inner = FakeElement::make();
    outer->setChildren({inner});
    inner->setChildren({group});
    toolbar->setChildren({outer});
    EXPECT_EQ(provider.context(safari)->type, ContextType::url);
    auto wrapper = FakeElement::make();
    wrapper->setChildren({field});
    group->setChildren({wrapper});
    EXPECT_EQ(provider.context(safari), ActivityContext::title("Apple"));
    // Only a toolbar among the window's children is searched.
    toolbar->set("AXRole", "AXGroup");
    group->setChildren({field});
    EXPECT_EQ(provider.context(safari), ActivityContext::title("Apple"));
}

TEST_F(SafariTest, PrivateWindowsByMarkOrTitle) {
    const struct {
        const char* identifier;  // of an element `depth` levels below the window, or none
        int depth;
        const char* title;
        bool vanishes;
        bool expected;
    } cases[] = {
        {"tab;isPrivate=true", 7, "Apple", false, true},
        {"tab;isPrivate=true", 8, "Apple", false, false},
        {"tab;isPrivate=false", 7, "Apple, Private Browsing", false, false},
        {nullptr, 7, "Apple, Private Browsing", false, true},
        {"tab;isPrivate=true", 8, "Apple, Private Browsing", false, true},
        {nullptr, 7, "Apple, private browsing", false, false},
        {nullptr, 7, nullptr, false, false},
        {"tab;isPrivate=true", 3, "Apple", true, false},  // unreadable on the second read
    };
    for (const auto& c : cases) {
        auto node = FakeElement::make();
        if (c.identifier) node->set("AXIdentifier", c.identifier);
        if (c.vanishes) node->vanishAfter(1);
        for (int level = 1; level < c.depth; ++level) {
            auto parent = FakeElement::make();
            parent->setChildren({node});
            node = parent;
        }
        fake.window->setChildren({node});
        std::optional<std::string> title;
        if (c.title) title = c.title;
        auto window =
            AXElement::application(*fake.accessibility, FakeWindow::pid, 0.5f).focusedWindow();
        EXPECT_EQ(SafariProvider::isPrivate(*window, title), c.expected)
            << (c.identifier ? c.identifier : "none") << " at " << c.depth;
    }
}

TEST_F(SafariTest, MarksInsideWebAreasAreNotSeen) {
    web->setChildren({FakeElement::make({{"AXIdentifier", "isPrivate=true"}})});
    auto window =
        AXElement::application(*fake.accessibility, FakeWindow::pid, 0.5f).focusedWindow();
    EXPECT_FALSE(SafariProvider::isPrivate(*window, "Apple"));
    web->set("AXRole", "AXScrollArea");
    EXPECT_TRUE(SafariProvider::isPrivate(*window, "Apple"));
}

TEST_F(SafariTest, APrivateWindowIsCheckedOnceAndRemembered) {
    auto mark = FakeElement::make({{"AXIdentifier", "isPrivate=true"}});
    group->setChildren({field, mark});
    EXPECT_EQ(provider.context(safari), kPrivate);
    group->setChildren({field});
    EXPECT_EQ(provider.context(safari), kPrivate);  // remembered for this window

    // Another window is checked on its own.
    auto other = FakeElement::make({{"AXTitle", "Other"}});
    fake.application->set("AXFocusedWindow", other);
    EXPECT_EQ(provider.context(safari), ActivityContext::title("Other"));
}

TEST(WindowFlagCache, KeepsTheMostRecentWindows) {
    platform::FakeAccessibility accessibility;
    auto root = FakeElement::make();
    std::vector<std::shared_ptr<FakeElement>> nodes;
    for (int i = 0; i < 51; ++i) nodes.push_back(FakeElement::make());
    root->setChildren(nodes);
    accessibility.setApplication(1, root);
    auto windows = AXElement::application(accessibility, 1, 0.5f).children();
    ASSERT_EQ(windows.size(), 51u);

    WindowFlagCache cache(50);
    int computed = 0;
    auto flag = [&](int i) {
        return cache.value(windows[i], [&] {
            ++computed;
            return i % 2 == 0;
        });
    };
    for (int i = 0; i < 50; ++i) EXPECT_EQ(flag(i), i % 2 == 0);
    EXPECT_EQ(computed, 50);
    EXPECT_TRUE(flag(0));
    EXPECT_EQ(computed, 50);
    flag(50);  // the 51st window pushes out the oldest
    EXPECT_EQ(computed, 51);
    flag(1);
    EXPECT_EQ(computed, 51);
    flag(0);
    EXPECT_EQ(computed, 52);
}

}  // namespace
}  // namespace kelto
