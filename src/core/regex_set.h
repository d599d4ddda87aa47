#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kelto {

// Where the set that opens with the "[" at `open` ends (just past its "]"), sets within it
// included. No value for a set this reading does not follow: one with quoting ("\Q"), one
// whose first character is "]", or one that is never closed.
std::optional<std::size_t> regexSetEnd(std::string_view pattern, std::size_t open);

}  // namespace kelto
