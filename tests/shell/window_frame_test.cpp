/*
 * Tests WindowFrame's placement and stored text. placed takes an optional stored frame, the
 * screens' available rectangles, a default size, the pointer and, optionally, the desktop's
 * decoration margins. It returns the frame a window opens at, kept whole on a screen the user can
 * reach. text and parse turn a frame into four numbers and back. Every case is a table row with
 * the exact rectangle expected.
 */
#include <gtest/gtest.h>

#include "shell/window_frame.h"

namespace kelto {
namespace {

// The size used when nothing is stored; the right monitor starts where the laptop ends, at x 1920.
const QSize kDefault(1100, 720);
const QRect kLaptop(0, 0, 1920, 1080);
const QRect kRightMonitor(1920, 0, 2560, 1440);

TEST(WindowFrame, PlacedOnAScreenTheUserCanReach) {
    // Traces: the default centred on the laptop is (1920 − 1100) / 2 = 410, (1080 − 720) / 2 =
    // 180; a lost screen's 1200 × 800 centres at 360, 140; a frame at 1800, 1040 is pushed back to
    // 1920 − 1100 = 820 and 1080 − 720 = 360; the welcome window's bottom, 639 + 460 = 1099, lifts
    // it to 1080 − 460 = 620.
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
        {"enough shows to grab it: moved whole onto its screen", QRect(1800, 1040, 1100, 720),
         {kLaptop}, QRect(820, 360, 1100, 720)},
        {"a welcome window 19 px below the screen comes up", QRect(700, 639, 520, 460),
         {kLaptop}, QRect(700, 620, 520, 460)},
        {"across two screens: onto the one showing most", QRect(1500, 100, 1200, 800),
         {kLaptop, kRightMonitor}, QRect(1920, 100, 1200, 800)},
        {"too large for the screen it comes back to", QRect(5000, 0, 4000, 3000), {kLaptop},
         QRect(0, 0, 1920, 1080)},
        {"default larger than a small screen", std::nullopt, {QRect(0, 0, 1024, 600)},
         QRect(0, 0, 1024, 600)},
    };
    // A frame across two screens goes whole onto the one showing more of it: from 1500 it has 420
    // px on the laptop and 780 on the right monitor, so it moves to 1920.
    for (const Case& c : cases) {
        EXPECT_EQ(WindowFrame::placed(c.stored, c.screens, kDefault, QPoint(5, 5)), c.want)
            << c.name;
    }
}

TEST(WindowFrame, WithoutAStoredFrameOnTheScreenOfThePointer) {
    // Traces: 600 × 560 centred on the laptop is 660, 260; on the right monitor 1920 + (2560 −
    // 600) / 2 = 2900 and (1440 − 560) / 2 = 440; a pointer on no screen falls back to the first.
    const QList<QRect> screens{kLaptop, kRightMonitor};
    struct Case {
        const char* name;
        QPoint pointer;
        QSize size;
        QRect want;
    } cases[] = {
        {"pointer on the first screen", QPoint(100, 100), QSize(600, 560),
         QRect(660, 260, 600, 560)},
        {"pointer on the second screen", QPoint(3000, 700), QSize(600, 560),
         QRect(2900, 440, 600, 560)},
        {"pointer between screens: the first", QPoint(-50, -50), QSize(600, 560),
         QRect(660, 260, 600, 560)},
        {"larger than the pointer's screen", QPoint(100, 100), QSize(2400, 1300),
         QRect(0, 0, 1920, 1080)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowFrame::placed(std::nullopt, screens, c.size, c.pointer), c.want) << c.name;
    }
}

// Margins stand for a title bar and borders outside the frame; centring counts them, e.g. a
// 1040-high screen with a 37 px title bar gives (1040 − 757) / 2 + 37 = 178.
TEST(WindowFrame, TheDesktopsDecorationStaysOnTheScreenToo) {
    struct Case {
        const char* name;
        std::optional<QRect> stored;
        QRect screen;
        QMargins decoration;
        QRect want;
    } cases[] = {
        {"1280 x 720 without a panel, a tall title bar", std::nullopt, QRect(0, 0, 1280, 720),
         QMargins(0, 44, 0, 0), QRect(90, 44, 1100, 676)},
        {"a top panel and borders", std::nullopt, QRect(0, 27, 1366, 741),
         QMargins(2, 30, 2, 2), QRect(133, 57, 1100, 709)},
        {"a bottom panel", std::nullopt, QRect(0, 0, 1920, 1040), QMargins(0, 37, 0, 0),
         QRect(410, 178, 1100, 720)},
        {"a screen right of another", std::nullopt, QRect(1920, 0, 1280, 720),
         QMargins(1, 24, 1, 1), QRect(2010, 24, 1100, 695)},
        {"portrait", std::nullopt, QRect(0, 0, 768, 1366), QMargins(0, 30, 0, 0),
         QRect(0, 338, 768, 720)},
        {"a stored frame whose bottom runs off", QRect(50, 30, 900, 700), QRect(0, 0, 1280, 720),
         QMargins(0, 40, 0, 0), QRect(50, 40, 900, 680)},
        {"a stored frame under a panel", QRect(50, 0, 900, 500), QRect(0, 32, 1280, 688),
         QMargins(0, 28, 0, 0), QRect(50, 60, 900, 500)},
    };
    // A frame too tall with its title bar is shortened: 720 − 44 leaves 676 on a 720-high screen,
    // starting at y 44.
    for (const Case& c : cases) {
        const QRect got = WindowFrame::placed(c.stored, {c.screen}, kDefault, QPoint(-1, -1),
                                              c.decoration);
        EXPECT_EQ(got, c.want) << c.name;
        // In every case the frame grown by its decoration must lie inside the screen.
        EXPECT_TRUE(c.screen.contains(got.marginsAdded(c.decoration))) << c.name;
    }
}

TEST(WindowFrame, StoredTextRoundTripsAndRejectsDamage) {
    const QRect frame(-1280, 24, 1100, 720);
    // x, y, width and height separated by single spaces, negative positions kept.
    EXPECT_EQ(WindowFrame::text(frame), "-1280 24 1100 720");
    EXPECT_EQ(WindowFrame::parse(WindowFrame::text(frame)), frame);
    // Rejected: a wrong count of numbers, stray or doubled spaces, a zero or negative size,
    // non-integers and values too large for parse to take.
    for (const char* damaged : {"", "1 2 3", "1 2 3 4 5", " 1 2 3 4", "1  2 3 4", "1 2 0 4",
                                "1 2 3 -4", "a b c d", "1.5 2 3 4", "99999999 0 10 10",
                                "0 0 2147483647 10"}) {
        EXPECT_EQ(WindowFrame::parse(damaged), std::nullopt) << damaged;
    }
}

}  // namespace
}  // namespace kelto
