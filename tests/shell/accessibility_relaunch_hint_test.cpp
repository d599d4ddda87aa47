#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "shell/accessibility_relaunch_hint.h"

namespace kelto {
namespace {

TEST(AccessibilityRelaunchHint, ItsButtonRelaunchesAndItsTextIsPlain) {
    int relaunches = 0;
    AccessibilityRelaunchHint hint([&] { ++relaunches; });
    auto* button = hint.findChild<QPushButton*>("relaunch");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Relaunch Kelto");
    button->click();
    EXPECT_EQ(relaunches, 1);
    for (auto* label : hint.findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(label->wordWrap());
    }
}

}  // namespace
}  // namespace kelto
