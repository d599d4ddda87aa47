#include <gtest/gtest.h>

#include "platform/fake/fake_accessibility.h"
#include "tracking/providers/ax_element.h"

namespace kelto {
namespace {

using platform::FakeElement;

class AXElementTest : public ::testing::Test {
protected:
    AXElementTest() { accessibility.setApplication(7, root); }

    AXElement application() {
        return AXElement::application(accessibility, 7, AXElement::kTimeout);
    }

    // root -> level1 -> ... -> levelN; the last one carries the identifier "target".
    void buildChain(int levels, std::shared_ptr<FakeElement> from) {
        for (int i = 1; i <= levels; ++i) {
            auto next = FakeElement::make({{"AXRole", "AXGroup"}});
            from->setChildren({FakeElement::make({{"AXRole", "AXStaticText"}}), next});
            from = next;
        }
        from->set("AXIdentifier", "target");
    }

    static bool isTarget(const AXElement& e) { return e.identifier() == "target"; }

    platform::FakeAccessibility accessibility;
    std::shared_ptr<FakeElement> root = FakeElement::make();
};

TEST_F(AXElementTest, ReadsOfTheWrongTypeCountAsAbsent) {
    auto child = FakeElement::make();
    root->set("AXTitle", 3.0);
    root->set("AXDocument", true);
    root->set("AXRole", "AXApplication");
    root->set("AXFocused", "true");
    root->set("AXFocusedWindow", "window");
    root->set("AXChildren", FakeElement::Value(std::vector<FakeElement::Value>{child, "text"}));
    AXElement app = application();
    EXPECT_EQ(app.title(), std::nullopt);
    EXPECT_EQ(app.document(), std::nullopt);
    EXPECT_EQ(app.role(), "AXApplication");
    EXPECT_FALSE(app.isFocused());
    EXPECT_FALSE(app.focusedWindow());
    EXPECT_TRUE(app.children().empty());

    root->set("AXChildren", "not a list");
    EXPECT_TRUE(app.children().empty());
    root->setChildren({child, child});
    EXPECT_EQ(app.children().size(), 2u);
    root->set("AXFocused", true);
    EXPECT_TRUE(app.isFocused());
}

TEST_F(AXElementTest, AnElementThatVanishesReadsAsEmpty) {
    auto window = FakeElement::make({{"AXTitle", "Inbox"}});
    root->set("AXFocusedWindow", window);
    auto found = application().focusedWindow();
    ASSERT_TRUE(found);
    window->vanishAfter(1);
    EXPECT_EQ(found->title(), "Inbox");
    EXPECT_EQ(found->title(), std::nullopt);
    EXPECT_TRUE(found->children().empty());
    EXPECT_FALSE(found->first(5, [](const AXElement&) { return false; }));
}

TEST_F(AXElementTest, SearchReachesExactlyMaxDepthLevels) {
    buildChain(4, root);
    for (int depth = 0; depth <= 6; ++depth) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(application().first(depth, isTarget).has_value(), depth >= 4);
    }
    EXPECT_TRUE(
        application().first(0, [](const AXElement& e) { return e.role() == std::nullopt; }));
}

TEST_F(AXElementTest, SearchTestsButNeverEntersWebAreas) {
    auto web = FakeElement::make({{"AXRole", "AXWebArea"}});
    buildChain(1, web);
    auto after = FakeElement::make({{"AXIdentifier", "after"}});
    root->setChildren({web, after});

    EXPECT_FALSE(application().first(5, isTarget));
    // A web area that matches is itself returned, and its siblings are still searched.
    auto isWeb = [](const AXElement& e) { return e.role() == "AXWebArea"; };
    EXPECT_TRUE(application().first(1, isWeb));
    EXPECT_TRUE(
        application().first(1, [](const AXElement& e) { return e.identifier() == "after"; }));
}

TEST_F(AXElementTest, CyclicTreesEndAtTheDepthBound) {
    auto a = FakeElement::make();
    auto b = FakeElement::make();
    root->setChildren({a});
    a->setChildren({b, root});
    b->setChildren({a});
    EXPECT_FALSE(application().first(20, isTarget));
    EXPECT_LT(root->reads() + a->reads() + b->reads(), 200000);
    a->clear();  // breaks the cycle so the tree is freed
}

TEST_F(AXElementTest, ASlowElementIsCutAtTheTimeout) {
    auto window = FakeElement::make({{"AXTitle", "Slow"}});
    window->setDelay(2.0);
    root->set("AXFocusedWindow", window);
    auto found = application().focusedWindow();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title(), std::nullopt);
    EXPECT_EQ(accessibility.lastTimeout(), AXElement::kTimeout);
}

TEST_F(AXElementTest, SameElementIsRecognisedThroughDifferentReads) {
    auto window = FakeElement::make();
    root->set("AXFocusedWindow", window);
    root->setChildren({window, FakeElement::make()});
    auto focused = application().focusedWindow();
    auto children = application().children();
    ASSERT_TRUE(focused);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_TRUE(focused->isSame(children[0]));
    EXPECT_FALSE(focused->isSame(children[1]));
}

}  // namespace
}  // namespace kelto
