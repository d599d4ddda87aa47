/*
 * Checks WindowFrame::placed, which puts a stored frame back on the screens now present or falls
 * back to a centred default. Also checks the text form that frames are stored in and how damaged
 * text is rejected.
 */
#include <gtest/gtest.h>

#include "mainwindow/window_frame.h"

namespace kelto {
namespace {

const QSize kDefault(1100, 720);
const QRect kLaptop(0, 0, 1920, 1080);
const QRect kRightMonitor(1920, 0, 2560, 1440);

// The default 1100x720 centred on 1920x1080 lands at (410, 180). A 1200x800 frame whose screen is
// gone is centred at (360, 140). A 20-point sliver is moved, a frame with 120 by 40 points showing
// is kept, and an oversized frame is clamped to the screen.
TEST(WindowFrame, PlacedOnAScreenTheUserCanReach) {
    struct Case {
        const char* name;
        std::optional<QRect> stored;
        QList<QRect> screens;
        QRect want;
    } cases[] = {
        {"nothing stored: default size, centred", std::nullopt, {kLaptop},
         QRect(410, 180, 1100, 720)},
        {"stored on a screen stays", QRect(40, 50, 900, 600), {kLaptop},
         QRect(40, 50, 900, 600)},
        {"on the second screen stays", QRect(2000, 100, 1200, 800), {kLaptop, kRightMonitor},
         QRect(2000, 100, 1200, 800)},
        {"second screen gone: its size, centred on the first", QRect(2000, 100, 1200, 800),
         {kLaptop}, QRect(360, 140, 1200, 800)},
        {"off every screen", QRect(-30000, 9000, 1100, 720), {kLaptop, kRightMonitor},
         QRect(410, 180, 1100, 720)},
        {"only a sliver shows", QRect(1900, 300, 1100, 720), {kLaptop},
         QRect(410, 180, 1100, 720)},
        {"enough shows to grab it", QRect(1800, 1040, 1100, 720), {kLaptop},
         QRect(1800, 1040, 1100, 720)},
        {"too large for the screen it comes back to", QRect(5000, 0, 4000, 3000), {kLaptop},
         QRect(0, 0, 1920, 1080)},
        {"default larger than a small screen", std::nullopt, {QRect(0, 0, 1024, 600)},
         QRect(0, 0, 1024, 600)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowFrame::placed(c.stored, c.screens, kDefault), c.want) << c.name;
    }
}

TEST(WindowFrame, StoredTextRoundTripsAndRejectsDamage) {
    const QRect frame(-1280, 24, 1100, 720);
    EXPECT_EQ(WindowFrame::text(frame), "-1280 24 1100 720");
    EXPECT_EQ(WindowFrame::parse(WindowFrame::text(frame)), frame);
    // Rejects wrong counts, leading or doubled spaces, zero or negative sizes, non-integers,
    // letters, and numbers too large for a frame.
    for (const char* damaged : {"", "1 2 3", "1 2 3 4 5", " 1 2 3 4", "1  2 3 4", "1 2 0 4",
                                "1 2 3 -4", "a b c d", "1.5 2 3 4", "99999999 0 10 10",
                                "0 0 2147483647 10"}) {
        EXPECT_EQ(WindowFrame::parse(damaged), std::nullopt) << damaged;
    }
}

}  // namespace
}  // namespace kelto
