/*
 * Picks colours for projects: next counts how often each palette colour is already used, and
 * subProjectColor derives a shade of a parent colour by converting it to hue, saturation and
 * brightness, lowering one of them and converting back. hex and color convert between Rgb and
 * "#RRGGBB" text, with color handing the parsing to colorFromHex.
 */
#include "projects/project_palette.h"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace kelto::ProjectPalette {
namespace {

// Hue, saturation and brightness, each 0...1 (hue 1 is a full turn).
struct Hsb {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
};

Hsb hsb(const Rgb& c) {
    // Brightness is the largest channel and saturation the spread relative to it; black gets
    // saturation 0 instead of a division by zero.
    double max = std::max({c.red, c.green, c.blue});
    double min = std::min({c.red, c.green, c.blue});
    double delta = max - min;
    Hsb out{.hue = 0, .saturation = max > 0 ? delta / max : 0, .brightness = max};
    // A grey (no spread) keeps hue 0.
    if (delta <= 0) return out;
    double sector;
    // The sector says which channel is largest, each covering a sixth of the turn; e.g. (1, 0.5,
    // 0): red is max, delta 1, sector 0.5, hue 0.5/6 ≈ 0.083.
    if (max == c.red) {
        sector = (c.green - c.blue) / delta;
    } else if (max == c.green) {
        sector = 2 + (c.blue - c.red) / delta;
    } else {
        sector = 4 + (c.red - c.green) / delta;
    }
    out.hue = sector / 6;
    // Red largest with blue above green gives a negative sector, wrapped into 0...1; e.g. (1, 0,
    // 0.5) gives -0.5/6, which becomes 0.917.
    if (out.hue < 0) out.hue += 1;
    return out;
}

Rgb rgb(const Hsb& c) {
    // Only the fractional part of the hue is used, so hue 1 and hue 0 give the same colour; it is
    // scaled to sectors 0...6.
    double h = (c.hue - std::floor(c.hue)) * 6;
    double chroma = c.brightness * c.saturation;
    double min = c.brightness - chroma;
    // Clamped so a fraction that rounds up to 1.0, as for a hue of -1e-20, still lands in the last
    // sector.
    int sector = std::min(static_cast<int>(h), 5);
    double fraction = h - sector;
    double rising = min + chroma * fraction;
    double falling = min + chroma * (1 - fraction);
    double max = c.brightness;
    // Each sector holds one channel at the brightness and one at the minimum while the third rises
    // or falls; e.g. h 0.5 with brightness 1 and saturation 1 gives (1, 0.5, 0).
    switch (sector) {
        case 0:
            return {max, rising, min};
        case 1:
            return {falling, max, min};
        case 2:
            return {min, max, rising};
        case 3:
            return {min, falling, max};
        case 4:
            return {rising, min, max};
        default:
            return {max, min, falling};
    }
}

std::string uppercased(const std::string& text) {
    std::string out;
    // The root locale makes upper-casing independent of the user's language.
    icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

}  // namespace

std::string next(const std::vector<std::string>& used) {
    std::map<std::string, int, std::less<>> counts;
    for (const auto& text : used) ++counts[uppercased(text)];
    auto count = [&](std::string_view color) {
        auto found = counts.find(color);
        return found == counts.end() ? 0 : found->second;
    };
    std::string_view best = colors.front();
    // Strictly less, so on equal counts the earlier colour stays; with nothing used the first
    // palette colour is returned.
    for (std::string_view color : colors) {
        if (count(color) < count(best)) best = color;
    }
    return std::string(best);
}

std::string subProjectColor(std::string_view parentHex, int index) {
    auto parent = color(parentHex);
    if (!parent) return std::string(parentHex);
    Hsb shade = hsb(*parent);
    // Indexes pair up: 0 and 1 step 0.14, 2 and 3 step 0.28, and so on; e.g. index 3 lowers
    // brightness by 0.28.
    double step = (index / 2 + 1) * 0.14;
    if (index % 2 == 0) {
        // std::max takes the floor, so a parent already below it is raised to the floor rather
        // than lowered.
        shade.saturation = std::max(shade.saturation - step, 0.25);
    } else {
        shade.brightness = std::max(shade.brightness - step, 0.3);
    }
    return hex(rgb(shade));
}

std::optional<Rgb> color(std::string_view text) {
    return colorFromHex(text);
}

std::string hex(const Rgb& color) {
    auto channel = [](double value) {
        // Clamped to 0...1 before scaling, so 1.2 gives FF and -0.1 gives 00; 0.5 gives 127.5,
        // rounded to 128 (80).
        return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
    };
    if (!std::isfinite(color.red) || !std::isfinite(color.green) || !std::isfinite(color.blue)) {
        return "#000000";
    }
    return fmt::format("#{:02X}{:02X}{:02X}", channel(color.red), channel(color.green),
                       channel(color.blue));
}

}  // namespace kelto::ProjectPalette
