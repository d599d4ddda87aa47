#pragma once

#include <optional>
#include <string_view>

namespace kelto::kit {

// Our own drawing of a symbol the icon theme has no match for: SVG source on a 16 x 16 grid in
// one colour (recoloured when drawn). None for other symbols.
std::optional<std::string_view> symbolArtwork(std::string_view symbol);

}  // namespace kelto::kit
