#pragma once

#include <QColor>
#include <QPalette>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "core/color.h"

// The named colours the screens use, each with a light and a dark value chosen by the palette in
// use, and the one way from a stored colour text to a colour.
namespace kelto::kit {

enum class NamedColor {
    gray,
    red,
    green,
    blue,
    orange,
    purple,
    cyan,
    yellow,
    brown,
    pink,
    indigo,
    teal,
};

// True when `palette` has a dark window.
bool isDark(const QPalette& palette);

// The colour's value for `palette` (the application's by default).
QColor namedColor(NamedColor color);
QColor namedColor(NamedColor color, const QPalette& palette);

// Time of no project in charts and lists: gray at 0.55 opacity.
QColor unassignedColor(const QPalette& palette);

// `color` with its opacity multiplied by `opacity`.
QColor faded(QColor color, double opacity);
// The faintest neutral fill (cards, empty heatmap days): the text colour at low opacity, so it
// shows on light and dark palettes alike.
QColor quaternaryFill(const QPalette& palette);
// The accent colour of the palette (its highlight).
QColor accentColor(const QPalette& palette);

// The report charts' palettes: the app donut's ten colours (taken by index modulo 10) and the
// hourly chart's six (modulo 6). Here, not in the source, so that models choose colours too.
inline constexpr std::array<NamedColor, 10> kDonutPalette{
    NamedColor::blue, NamedColor::green,  NamedColor::orange, NamedColor::purple,
    NamedColor::red,  NamedColor::cyan,   NamedColor::yellow, NamedColor::brown,
    NamedColor::pink, NamedColor::indigo};
inline constexpr std::array<NamedColor, 6> kHourlyPalette{NamedColor::blue,   NamedColor::orange,
                                                          NamedColor::green,  NamedColor::purple,
                                                          NamedColor::pink,   NamedColor::teal};
inline std::span<const NamedColor> donutPalette() { return kDonutPalette; }
inline std::span<const NamedColor> hourlyPalette() { return kHourlyPalette; }

QColor color(const Rgb& rgb);
// The colour of a stored colour text ("#FF8800" or "ff8800"), or `fallback` for any other text.
QColor colorFromHex(std::string_view hex, const QColor& fallback);

}  // namespace kelto::kit
