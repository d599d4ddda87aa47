/*
 * Checks the colour helpers: parsing stored hex text with a fallback, choosing named colours by
 * whether the palette's window is dark, and the fixed order of the chart palettes.
 */
#include <gtest/gtest.h>

#include <QPalette>

#include "shell/kit/colors.h"

namespace kelto::kit {
namespace {

// Builds a palette that differs only in its Window colour, the one thing the lightness checks
// vary.
QPalette paletteWithWindow(const QColor& window) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

TEST(KitColorsTest, StoredTextsReadAsTheirColourOrTheFallback) {
    const QColor fallback(1, 2, 3);
    struct Case {
        const char* hex;
        QColor expected;
    };
    // Only six hex digits, with or without a leading hash, parse. Three-digit, eight-digit,
    // non-hex and empty texts all give the fallback.
    const Case cases[] = {
        {"#FF8800", QColor(255, 136, 0)}, {"ff8800", QColor(255, 136, 0)},
        {"#FFF", fallback},               {"#FF8800AA", fallback},
        {"GG0000", fallback},             {"", fallback},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colorFromHex(c.hex, fallback).rgb(), c.expected.rgb()) << c.hex;
    }
}

TEST(KitColorsTest, NamedColoursFollowTheWindowsLightness) {
    const QPalette light = paletteWithWindow(QColor(240, 240, 240));
    const QPalette dark = paletteWithWindow(QColor(40, 40, 40));
    EXPECT_FALSE(isDark(light));
    EXPECT_TRUE(isDark(dark));
    EXPECT_EQ(namedColor(NamedColor::red, light), QColor(255, 59, 48));
    EXPECT_EQ(namedColor(NamedColor::red, dark), QColor(255, 69, 58));
    EXPECT_EQ(namedColor(NamedColor::gray, light), QColor(142, 142, 147));
    const QColor unassigned = unassignedColor(light);
    EXPECT_NEAR(unassigned.alphaF(), 0.55, 0.01);
    // The unassigned colour is the light gray at about 55% alpha, so rgb(), which ignores alpha,
    // matches plain gray.
    EXPECT_EQ(unassigned.rgb(), QColor(142, 142, 147).rgb());
    // The charts' palettes in the order the reports name them.
    ASSERT_EQ(donutPalette().size(), 10u);
    EXPECT_EQ(donutPalette()[1], NamedColor::green);
    ASSERT_EQ(hourlyPalette().size(), 6u);
    EXPECT_EQ(hourlyPalette()[5], NamedColor::teal);
}

}  // namespace
}  // namespace kelto::kit
