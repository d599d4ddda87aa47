/*
 * Checks that popoverPosition puts a 300 by 400 popover beside the tray icon, or by the cursor
 * when the icon's place is unknown, and keeps it on screen.
 */
#include <gtest/gtest.h>

#include "app/popover_placement.h"

namespace kelto {
namespace {

TEST(PopoverPlacement, UnderTheIconAboveABottomTrayAtTheCursorWithoutOneAndAlwaysOnScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize popover(300, 400);
    const QPoint cursor(600, 300);
    struct Case {
        const char* name;
        QRect icon;
        QPoint expected;
    };
    // Bottom tray: 778 - 400 - a 4-pixel gap gives y 374, and icon centre 610 - 150 gives x 460.
    // The top right corner is clamped to 1280 - 300 = 980.
    const Case cases[] = {
        {"top tray in the middle", QRect(600, 0, 22, 22), QPoint(460, 26)},
        {"top right corner", QRect(1256, 0, 22, 22), QPoint(980, 26)},
        {"bottom tray", QRect(600, 778, 22, 22), QPoint(460, 374)},
        {"left edge", QRect(0, 390, 22, 22), QPoint(26, 200)},
        {"bottom left corner", QRect(0, 778, 22, 22), QPoint(0, 374)},
        {"right edge", QRect(1258, 390, 22, 22), QPoint(954, 200)},
        {"unknown icon place", QRect(), QPoint(450, 305)},
    };
    for (const auto& c : cases) {
        const QPoint at = popoverPosition(c.icon, popover, screen, cursor);
        EXPECT_EQ(at, c.expected) << c.name << " " << at.x() << "," << at.y();
        EXPECT_TRUE(screen.contains(QRect(at, popover))) << c.name;
    }
}

}  // namespace
}  // namespace kelto
