#include <gtest/gtest.h>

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
        if (c.primaryWindows.empty()) EXPECT_EQ(frontWindow->reads(), 0);
        ASSERT_EQ(focused.has_value(), c.title.has_value());
        if (!focused) continue;
        const auto& window = std::get<AccessibilityElementRef>(focused->data);
        auto title = window->attribute("AXTitle");
        ASSERT_TRUE(title);
        EXPECT_EQ(std::get<std::string>(title->data), c.title);
        EXPECT_EQ(window->attribute("AXRole").has_value(), c.fromPrimary);
    }
}

}  // namespace
}  // namespace kelto::platform
