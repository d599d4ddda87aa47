#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelto::platform
