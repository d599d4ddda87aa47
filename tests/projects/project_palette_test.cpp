/*
 * Checks, through tables of inputs and expected outputs, how ProjectPalette picks a colour for a
 * new project, shades a sub-project's colour from its parent's, and converts between colour text
 * and Rgb.
 */
#include <gtest/gtest.h>

#include <limits>

#include "projects/project_palette.h"

namespace kelto {
namespace {

// Counting ignores case, and only palette colours are candidates. When every colour is used once,
// the first wins the tie. In the last case the first two are used once each, so the third,
// "#30A46C", is the least used.
TEST(ProjectPalette, NextIsTheLeastUsedColourAndTheEarliestOnTies) {
    std::vector<std::string> all(ProjectPalette::colors.begin(), ProjectPalette::colors.end());
    auto allWithFirstTwice = all;
    allWithFirstTwice.push_back("#0090FF");
    struct Case {
        std::vector<std::string> used;
        std::string expected;
    } cases[] = {
        {{}, "#0090FF"},
        {{"#0090FF"}, "#E85D04"},
        {{"#0090ff"}, "#E85D04"},
        {all, "#0090FF"},
        {allWithFirstTwice, "#E85D04"},
        {{"#123456", "#0090FF", "#E85D04"}, "#30A46C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProjectPalette::next(c.used), c.expected) << ::testing::PrintToString(c.used);
    }
}

// Even indexes step the saturation down and odd ones the brightness; a parent that does not parse
// comes back as given.
TEST(ProjectPalette, SubProjectColoursArePalerThenDarkerShadesOfTheParent) {
    struct Case {
        std::string parent;
        int index;
        std::string expected;
    } cases[] = {
        {"#0090FF", 0, "#24A0FF"},    // saturation 1.0 -> 0.86
        {"#0090FF", 1, "#007CDB"},    // brightness 1.0 -> 0.86
        {"#0090FF", 2, "#47AFFF"},    // saturation 0.72
        {"#0090ff", 3, "#0068B8"},    // brightness 0.72
        {"#0090FF", 100, "#BFE3FF"},  // the saturation floor 0.25
        {"#808080", 0, "#806060"},    // a grey parent gets saturation 0.25 of its hue (red)
        {"#101010", 1, "#4D4D4D"},    // brightness floor 0.3: 76.5 rounds away from zero
        {"", 0, ""},
        {"#GGGGGG", 1, "#GGGGGG"},
        {"blue", 0, "blue"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProjectPalette::subProjectColor(c.parent, c.index), c.expected)
            << c.parent << " " << c.index;
    }
}

TEST(ProjectPalette, ColourTexts) {
    EXPECT_EQ(ProjectPalette::color("0090FF"), (Rgb{0, 144 / 255.0, 1}));
    EXPECT_EQ(ProjectPalette::color("#0090ff"), (Rgb{0, 144 / 255.0, 1}));
    for (const char* bad : {"#0090F", "#0090FFAA", "#GGGGGG", "", "#", "##0090F", " 0090FF"}) {
        EXPECT_EQ(ProjectPalette::color(bad), std::nullopt) << bad;
    }
    // Six characters that read as an unsigned hexadecimal number, a leading sign included.
    EXPECT_EQ(ProjectPalette::hex(*ProjectPalette::color("+FFFFF")), "#0FFFFF");

    for (auto text : ProjectPalette::colors) {
        EXPECT_EQ(ProjectPalette::hex(*ProjectPalette::color(text)), text);
    }
    // Components are clamped to 0..1 and NaN becomes 0; 0.5 × 255 = 127.5 comes out as 0x80 = 128.
    EXPECT_EQ(ProjectPalette::hex({0.5, 1.5, -0.2}), "#80FF00");
    EXPECT_EQ(ProjectPalette::hex({std::numeric_limits<double>::quiet_NaN(), 0, 0}), "#000000");
}

}  // namespace
}  // namespace kelto
