#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/color.h"

// The sixteen project colours and the choice of a colour for a new project, on colour texts
// "#RRGGBB".
namespace kelto::ProjectPalette {

// In order of preference: the earlier colour wins a tie in `next`.
inline constexpr std::array<std::string_view, 16> colors{
    "#0090FF", "#E85D04", "#30A46C", "#E5484D", "#8E4EC6", "#BA7A00", "#0F9A8A", "#D6409F",
    "#3E63DD", "#AD7F58", "#0095B8", "#E93D82", "#3E9B50", "#6E56CF", "#E54D2E", "#AB4ABA"};

// The least used palette colour among `used` (compared upper-cased), the earliest on ties.
std::string next(const std::vector<std::string>& used);

// A shade of the parent's colour for its sub-project number `index` (0 for the first): even
// indexes paler, odd ones darker, each pair a step further, down to saturation 0.25 and
// brightness 0.3. A parent text that is no colour comes back unchanged.
std::string subProjectColor(std::string_view parentHex, int index);

// The colour of a six-digit text with or without "#"; none for any other text.
std::optional<Rgb> color(std::string_view text);
// "#RRGGBB", upper case, channels rounded half away from zero; "#000000" when a channel is
// not a finite number.
std::string hex(const Rgb& color);

}  // namespace kelto::ProjectPalette
