#include <gtest/gtest.h>

#include "shell/kit/shortcut_text.h"

namespace kelto::kit {
namespace {

TEST(ShortcutTextTest, MacKeyGlyphsAtTheEndBecomeTheDesktopsKeys) {
    struct Case {
        QString text;
        QKeySequence keys;
        QString expected;
    };
    const Case cases[] = {
        {"Go to today (⌘T)", QKeySequence(Qt::CTRL | Qt::Key_T), "Go to today (Ctrl+T)"},
        {"Previous week (⌘←)", QKeySequence(Qt::CTRL | Qt::Key_Left), "Previous week (Ctrl+Left)"},
        {"Export activity as CSV or JSON (⇧⌘E)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
         "Export activity as CSV or JSON (Ctrl+Shift+E)"},
        {"Show or hide the inspector (⌥⌘I)", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I),
         "Show or hide the inspector (Ctrl+Alt+I)"},
        // Parentheses that hold no keys are the text's own: the shortcut is added after them.
        {"Export (CSV or JSON)", QKeySequence(Qt::CTRL | Qt::Key_E),
         "Export (CSV or JSON) (Ctrl+E)"},
        {"Inspector", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), "Inspector (Ctrl+Alt+I)"},
        // Only the last parenthesis is the shortcut.
        {"Open (a) file (⌘O)", QKeySequence(Qt::CTRL | Qt::Key_O), "Open (a) file (Ctrl+O)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helpWithShortcut(c.text, c.keys), c.expected) << qPrintable(c.text);
}

}  // namespace
}  // namespace kelto::kit
