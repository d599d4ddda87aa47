/*
 * Checks the accessibility relaunch hint. Its "relaunch" button is labelled "Relaunch Kelto" and
 * calls the hint's callback once per click. Every label shows wrapped plain text. The wording says
 * Kelto picks the bus up at its next sample rather than after a restart.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "shell/accessibility_relaunch_hint.h"

namespace kelto {
namespace {

TEST(AccessibilityRelaunchHint, ItsButtonRelaunchesAndItsTextIsPlain) {
    int relaunches = 0;
    AccessibilityRelaunchHint hint([&] { ++relaunches; });
    // The button is found by its object name, so renaming it in the hint breaks this lookup.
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

// Kelto follows the bus from its next sample; only applications started before it need a restart.
TEST(AccessibilityRelaunchHint, SaysKeltoPicksTheBusUpWithoutARestart) {
    AccessibilityRelaunchHint hint([] {});
    QString text;
    for (auto* label : hint.findChildren<QLabel*>()) text += label->text() + "\n";
    EXPECT_TRUE(text.contains("picks it up at its next sample, without a restart"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("only after it restarts")) << text.toStdString();
}

}  // namespace
}  // namespace kelto
