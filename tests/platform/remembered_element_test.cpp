/*
 * Checks that RememberedElement, wrapped around an element of a FakeAccessibility application,
 * answers each attribute from memory once it has been given. It keeps asking again for attributes
 * that came back empty, extends the same memory to elements reached through its children, and
 * still notices when the element has gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_accessibility.h"
#include "platform/remembered_element.h"

namespace kelto::platform {
namespace {

// Throws std::bad_variant_access if the attribute holds anything but text, so a test that reads a
// non-text attribute this way fails loudly.
std::optional<std::string> text(const AccessibilityElement& element, std::string_view name) {
    auto value = element.attribute(name);
    if (!value) return std::nullopt;
    return std::get<std::string>(value->data);
}

// What answered is asked once, also of the elements reached through it; what did not answer is
// asked again, so that a lost answer is not kept.
TEST(RememberedElement, AsksOnceForWhatAnswersAndAgainForWhatDidNot) {
    auto field = FakeElement::make({{"AXRole", "entry"}});
    auto window = FakeElement::make({{"AXTitle", "Alpha"}});
    window->setChildren({field});
    FakeAccessibility accessibility;
    accessibility.setApplication(1, window);
    const RememberedElement remembered(accessibility.application(1, 0.5f));

    EXPECT_EQ(text(remembered, "AXTitle"), "Alpha");
    window->set("AXTitle", "Beta");
    // The window now says Beta, yet the remembered answer stands.
    EXPECT_EQ(text(remembered, "AXTitle"), "Alpha");

    EXPECT_EQ(text(remembered, "AXValue"), std::nullopt);
    window->set("AXValue", "/home/Alpha");
    EXPECT_EQ(text(remembered, "AXValue"), "/home/Alpha");

    const auto fieldOf = [&] {
        auto children = remembered.attribute("AXChildren");
        return std::get<AccessibilityElementRef>(
            std::get<std::vector<AccessibilityValue>>(children->data).front().data);
    };
    EXPECT_EQ(text(*fieldOf(), "AXRole"), "entry");
    const int reads = field->reads();
    EXPECT_EQ(text(*fieldOf(), "AXRole"), "entry");
    // An unchanged read count shows the second role came from memory, not from the fake field.
    EXPECT_EQ(field->reads(), reads);
    EXPECT_TRUE(fieldOf()->isSameElement(*fieldOf()));

    EXPECT_FALSE(remembered.isGone());
    window->vanishAfter(0);
    EXPECT_TRUE(remembered.isGone());
}

}  // namespace
}  // namespace kelto::platform
