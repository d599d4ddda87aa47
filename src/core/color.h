#pragma once

#include <optional>
#include <string_view>

namespace kelto {

// An sRGB colour, channels 0...1, fully opaque.
struct Rgb {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour of a stored six-digit hexadecimal text ("#FF8800" or "ff8800"); no value for any
// other text. There is no short or alpha form.
std::optional<Rgb> colorFromHex(std::string_view text);

}  // namespace kelto
