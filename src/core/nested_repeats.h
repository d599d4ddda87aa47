#pragma once

#include <string>
#include <string_view>

namespace kelto {

// The pattern with each group that holds only one repeated character written as that
// character's repeat: "(.+)+" as ".+", "(?:\w*)+" as "\w*". The same texts match, but where a
// search of "(.+)+x" that fails tries every way of splitting the text into pieces (twice as
// many with each character), one of ".+x" tries only every length.
//
// Capture groups go, so the result is for yes/no searches only. Only greedy repeats of a
// single character (a literal, ".", a class escape, a property or a set) are flattened, which
// keeps even which match is found first. A pattern with back-references, quoting or free
// spacing is returned as it stands.
std::string flattenNestedRepeats(std::string_view pattern);

}  // namespace kelto
