#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_accessibility.h"
#include "platform/fallback_accessibility.h"

namespace kelto::platform {
namespace {

std::optional<std::string> focusedTitle(const Accessibility& accessibility, std::int32_t pid) {
    auto focused = accessibility.application(pid, 0.5f)->attribute("AXFocusedWindow");
    if (!focused) return std::nullopt;
    auto title = std::get<AccessibilityElementRef>(focused->data)->attribute("AXTitle");
    if (!title) return std::nullopt;
    return std::get<std::string>(title->data);
}

std::shared_ptr<FakeElement> appWithWindow(const char* title) {
    return FakeElement::make({{"AXFocusedWindow", FakeElement::make({{"AXTitle", title}})},
                              {"AXRole", "AXApplication"}});
}

TEST(FallbackAccessibility, TheFallbackServesWhatThePrimaryDoesNotShowOrMayNotRead) {
    auto primary = std::make_shared<FakeAccessibility>();
    auto fallback = std::make_shared<FakeAccessibility>();
    primary->setApplication(1, appWithWindow("From the bus"));
    fallback->setApplication(1, appWithWindow("From X11"));
    fallback->setApplication(2, appWithWindow("Only in X11"));
    FallbackAccessibility accessibility(primary, fallback);

    EXPECT_EQ(focusedTitle(accessibility, 1), "From the bus");
    EXPECT_EQ(focusedTitle(accessibility, 2), "Only in X11");
    EXPECT_EQ(focusedTitle(accessibility, 3), std::nullopt);
    // Every other attribute is the primary's alone.
    EXPECT_EQ(accessibility.application(2, 0.5f)->attribute("AXRole"), std::nullopt);

    // The primary stepping back and coming again counts from the next application element.
    primary->setTrusted(false);
    EXPECT_FALSE(accessibility.isProcessTrusted());
    EXPECT_TRUE(accessibility.canReadWindows());
    EXPECT_EQ(focusedTitle(accessibility, 1), "From X11");
    fallback->setTrusted(false);
    EXPECT_FALSE(accessibility.canReadWindows());
    primary->setTrusted(true);
    EXPECT_TRUE(accessibility.canReadWindows());
    EXPECT_EQ(focusedTitle(accessibility, 1), "From the bus");
    primary->setTrusted(false);
    fallback->setTrusted(true);
    auto app = accessibility.application(1, 0.5f);
    EXPECT_TRUE(app->isSameElement(*accessibility.application(1, 0.5f)));
    EXPECT_FALSE(app->isSameElement(*accessibility.application(2, 0.5f)));
}

// Where the primary shows none of the application's windows active while the fallback has one
// in front, as when a window has just come to the front: the primary's window of that title
// and no other, else the fallback's window.
TEST(FallbackAccessibility, AWindowInFrontButNotActiveIsThePrimarysWindowOfItsTitle) {
    struct Case {
        const char* what;
        std::vector<const char*> primaryWindows;
        std::optional<const char*> primaryActive;
        std::optional<const char*> front;
        // The title read and whether the primary's window gave it.
        std::optional<std::string> title;
        bool fromPrimary;
    };
    const std::optional<const char*> none;
    const Case cases[] = {
        {"active", {"Alpha", "Beta"}, "Alpha", "Beta", "Alpha", true},
        {"just in front", {"Alpha", "Beta"}, none, "Beta", "Beta", true},
        {"not on the primary", {"Alpha"}, none, "Gamma", "Gamma", false},
        // Qt adds the application's name in the window system's title only.
        {"Qt", {"notes.txt ", "notes"}, none, "notes.txt  \u2014 Kate", "notes.txt ", true},
        {"same beginning", {"notes"}, none, "notes.txt", "notes.txt", false},
        {"two of that title", {"Beta", "Beta"}, none, "Beta", "Beta", false},
        {"another application", {"Alpha", "Beta"}, none, none, std::nullopt, false},
        {"no windows on the primary", {}, none, "Beta", "Beta", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto primary = std::make_shared<FakeAccessibility>();
        auto fallback = std::make_shared<FakeAccessibility>();
        if (!c.primaryWindows.empty()) {
            auto app = FakeElement::make();
            std::vector<std::shared_ptr<FakeElement>> windows;
            for (const char* title : c.primaryWindows) {
                windows.push_back(FakeElement::make({{"AXTitle", title}, {"AXRole", "primary"}}));
                if (c.primaryActive && std::string(title) == *c.primaryActive) {
                    app->set("AXFocusedWindow", windows.back());
                }
            }
            app->setChildren(windows);
            primary->setApplication(1, app);
        }
        auto frontWindow = FakeElement::make({{"AXTitle", c.front.value_or("")}});
        if (c.front) {
            fallback->setApplication(1, FakeElement::make({{"AXFocusedWindow", frontWindow}}));
        }
        FallbackAccessibility accessibility(primary, fallback);

        auto focused = accessibility.application(1, 0.5f)->attribute("AXFocusedWindow");
        // Where the primary shows no window, the front window's title is not asked for.
        if (c.primaryWindows.empty()) {
            EXPECT_EQ(frontWindow->reads(), 0);
        }
        ASSERT_EQ(focused.has_value(), c.title.has_value());
        if (!focused) continue;
        const auto& window = std::get<AccessibilityElementRef>(focused->data);
        auto title = window->attribute("AXTitle");
        ASSERT_TRUE(title);
        EXPECT_EQ(std::get<std::string>(title->data), c.title);
        EXPECT_EQ(window->attribute("AXRole").has_value(), c.fromPrimary);
    }
}

// Two windows of an application on the primary, none of them active, each with its folder in
// a field, and the fallback's window of the second one's title in front.
struct JustInFront {
    std::shared_ptr<FakeAccessibility> primary = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeAccessibility> fallback = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeElement> app = FakeElement::make();
    std::shared_ptr<FakeElement> alphaField = FakeElement::make({{"AXValue", "/home/Alpha"}});
    std::shared_ptr<FakeElement> betaField = FakeElement::make({{"AXValue", "/home/Beta"}});
    std::shared_ptr<FakeElement> alpha = window("Alpha", alphaField);
    std::shared_ptr<FakeElement> beta = window("Beta", betaField);
    std::shared_ptr<FakeElement> front = FakeElement::make({{"AXTitle", "Beta"}});
    FallbackAccessibility accessibility{primary, fallback};

    JustInFront() {
        app->setChildren({alpha, beta});
        primary->setApplication(1, app);
        putInFront(front);
    }
    static std::shared_ptr<FakeElement> window(const std::string& title,
                                               std::shared_ptr<FakeElement> field) {
        auto window = FakeElement::make({{"AXTitle", title}, {"AXRole", title}});
        window->setChildren({std::move(field)});
        return window;
    }
    void putInFront(std::shared_ptr<FakeElement> window) {
        fallback->setApplication(1, FakeElement::make({{"AXFocusedWindow", std::move(window)}}));
    }
    // The focused window's role and what its field shows, as a provider reads them.
    std::optional<std::string> read() const {
        auto window = accessibility.application(1, 0.5f)->attribute("AXFocusedWindow");
        if (!window) return std::nullopt;
        const auto& element = std::get<AccessibilityElementRef>(window->data);
        auto role = element->attribute("AXRole");
        if (!role) return "";
        auto children = element->attribute("AXChildren");
        const auto& field = std::get<std::vector<AccessibilityValue>>(children->data).front().data;
        auto value = std::get<AccessibilityElementRef>(field)->attribute("AXValue");
        return std::get<std::string>(role->data) + " " + std::get<std::string>(value->data);
    }
    // The reads of the primary's windows and of their fields.
    int windowReads() const {
        return alpha->reads() + beta->reads() + alphaField->reads() + betaField->reads();
    }
};

// The window found by its title and all it told are taken again, without a word to the primary
// about its windows, for as long as the same window stays in front under the same title and is
// there on the primary.
TEST(FallbackAccessibility, TheWindowFoundByItsTitleServesWhileItStaysInFront) {
    struct Case {
        const char* what;
        std::function<void(JustInFront&)> change;
        bool asksAgain;
        std::optional<std::string> read;
    };
    const Case cases[] = {
        {"at rest", [](JustInFront&) {}, false, "Beta /home/Beta"},
        {"another title", [](JustInFront& f) { f.front->set("AXTitle", "Alpha"); }, true,
         "Alpha /home/Alpha"},
        {"another window of that title",
         [](JustInFront& f) {
             f.putInFront(FakeElement::make({{"AXTitle", "Beta"}}));
         },
         true, "Beta /home/Beta"},
        // The fallback's window then, which has no role.
        {"the window gone from the primary", [](JustInFront& f) { f.beta->vanishAfter(0); }, true,
         ""},
        {"the application again on the primary",
         [](JustInFront& f) {
             auto again = FakeElement::make();
             again->setChildren({f.alpha, f.beta});
             f.primary->setApplication(1, again);
         },
         true, "Beta /home/Beta"},
        {"a window active in between",
         [](JustInFront& f) {
             f.app->set("AXFocusedWindow", f.alpha);
             f.read();
             f.app->remove("AXFocusedWindow");
         },
         true, "Beta /home/Beta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JustInFront desktop;
        ASSERT_EQ(desktop.read(), "Beta /home/Beta");
        c.change(desktop);
        const int before = desktop.windowReads();
        EXPECT_EQ(desktop.read(), c.read);
        EXPECT_EQ(desktop.windowReads() > before, c.asksAgain);
    }
}

}  // namespace
}  // namespace kelto::platform
