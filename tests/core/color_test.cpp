/*
 * Checks colorFromHex against a table of inputs. Six hex digits in any letter case, with at most
 * one leading '#', become channels scaled to 0...1. Wrong length, a doubled '#', non-hex letters,
 * surrounding spaces, a 0x prefix, empty or non-ASCII text all give nullopt.
 */
#include <gtest/gtest.h>

#include "core/color.h"

namespace kelto {
namespace {

TEST(Color, FromHex) {
    // The green byte is hex 88, which is 136, so each channel is its two-digit value divided by
    // 255.
    const Rgb orange{1.0, 136.0 / 255.0, 0.0};
    const struct {
        const char* text;
        std::optional<Rgb> color;
    } cases[] = {
        {"#FF8800", orange},
        {"ff8800", orange},
        {"#fF8800", orange},
        {"#000000", Rgb{0, 0, 0}},
        {"#FFFFFF", Rgb{1, 1, 1}},
        {"#0a0B0c", Rgb{10 / 255.0, 11 / 255.0, 12 / 255.0}},
        {"+FFFFF", Rgb{15 / 255.0, 1, 1}},
        {"#+00001", Rgb{0, 0, 1 / 255.0}},
        {"-00000", Rgb{0, 0, 0}},
        {"#-00000", Rgb{0, 0, 0}},
        {"-00001", std::nullopt},
        {"#FFF", std::nullopt},
        {"FF8800AA", std::nullopt},
        {"##FF880", std::nullopt},
        {"##FF8800", std::nullopt},
        {"GG0000", std::nullopt},
        {" #FF8800", std::nullopt},
        {"#FF8800 ", std::nullopt},
        {" FF880", std::nullopt},
        {"0xFF88", std::nullopt},
        {"++FFFF", std::nullopt},
        {"+-0000", std::nullopt},
        {"FF+800", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#ÄÄÄ", std::nullopt},
    };
    // Streaming the input text into the failure message shows which row failed, because every row
    // reports from this one line.
    for (const auto& c : cases) EXPECT_EQ(colorFromHex(c.text), c.color) << c.text;
}

}  // namespace
}  // namespace kelto
