#pragma once

#include <optional>
#include <string_view>

namespace kelto::kit {

// The ICU message pattern that writes a text with counts in its language's plural forms
// ("1 active day", "2 active days"), for the texts that count; none for the others. Argument
// n of the pattern is the text's nth placeholder.
std::optional<std::string_view> countedPattern(std::string_view key);

}  // namespace kelto::kit
