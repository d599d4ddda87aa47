/*
 * Maps each NamedColor to a light and a dark value and picks one by the lightness of a palette's
 * window colour. The other helpers derive fills and alphas from a palette, or turn stored hex text
 * into a QColor through the core parser. Nothing is cached: every call reads the palette it is
 * given, or the application's current one.
 */
#include "shell/kit/colors.h"

#include <QGuiApplication>

#include <array>

namespace kelto::kit {
namespace {

struct Shades {
    QColor light;
    QColor dark;
};

// The switch names every enumerator; the trailing gray return covers a value outside them, such as
// an integer cast to NamedColor.
Shades shades(NamedColor color) {
    switch (color) {
        case NamedColor::gray: return {{142, 142, 147}, {142, 142, 147}};
        case NamedColor::red: return {{255, 59, 48}, {255, 69, 58}};
        case NamedColor::green: return {{52, 199, 89}, {48, 209, 88}};
        case NamedColor::blue: return {{0, 122, 255}, {10, 132, 255}};
        case NamedColor::orange: return {{255, 149, 0}, {255, 159, 10}};
        case NamedColor::purple: return {{175, 82, 222}, {191, 90, 242}};
        case NamedColor::cyan: return {{50, 173, 230}, {100, 210, 255}};
        case NamedColor::yellow: return {{255, 204, 0}, {255, 214, 10}};
        case NamedColor::brown: return {{162, 132, 94}, {172, 142, 104}};
        case NamedColor::pink: return {{255, 45, 85}, {255, 55, 95}};
        case NamedColor::indigo: return {{88, 86, 214}, {94, 92, 230}};
        case NamedColor::teal: return {{48, 176, 199}, {64, 200, 224}};
    }
    return {{142, 142, 147}, {142, 142, 147}};
}

}  // namespace

// A window at exactly 0.5 lightness counts as light.
bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }

QColor namedColor(NamedColor color) { return namedColor(color, QGuiApplication::palette()); }

QColor namedColor(NamedColor color, const QPalette& palette) {
    const Shades s = shades(color);
    return isDark(palette) ? s.dark : s.light;
}

QColor unassignedColor(const QPalette& palette) {
    QColor gray = namedColor(NamedColor::gray, palette);
    // This sets the alpha rather than multiplying it, so the result is 0.55 whatever alpha the
    // gray had.
    gray.setAlphaF(0.55f);
    return gray;
}

QColor faded(QColor color, double opacity) {
    // Multiplies the existing alpha: an opaque colour faded by 0.10 gets alpha 0.10, and one
    // already at 0.5 gets 0.05.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor quaternaryFill(const QPalette& palette) {
    return faded(palette.color(QPalette::WindowText), 0.10);
}

QColor accentColor(const QPalette& palette) { return palette.color(QPalette::Highlight); }


QColor color(const Rgb& rgb) {
    // fromRgbF reads each channel as a fraction from 0 to 1, not as 0 to 255.
    return QColor::fromRgbF(static_cast<float>(rgb.red), static_cast<float>(rgb.green),
                            static_cast<float>(rgb.blue));
}

QColor colorFromHex(std::string_view hex, const QColor& fallback) {
    const auto rgb = kelto::colorFromHex(hex);
    // Text the core parser rejects yields `fallback` unchanged.
    return rgb ? color(*rgb) : fallback;
}

}  // namespace kelto::kit
