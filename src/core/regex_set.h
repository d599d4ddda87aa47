#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kelto {

// Just past the escape whose "\" is at `backslash`: the escaped character, whole when it is not
// ASCII, and for "\c" the control character's letter too, which may be any character ICU reads,
// "]", "[" and "\" included. Braced forms ("\p{…}") end before their "{". At most the pattern's
// end.
std::size_t regexEscapeEnd(std::string_view pattern, std::size_t backslash);

// Where the set that opens with the "[" at `open` ends (just past its "]"), sets within it
// included. No value for a set this reading does not follow: one with quoting ("\Q"), one
// whose first character is "]", or one that is never closed.
std::optional<std::size_t> regexSetEnd(std::string_view pattern, std::size_t open);

}  // namespace kelto
