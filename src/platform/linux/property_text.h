#pragma once

#include <string>
#include <string_view>

namespace kelto::platform {

// A window text property as valid UTF-8: the bytes up to the first NUL, converted from
// Latin-1 when `latin1`; when the read stopped at its limit (`truncated`) a character cut in
// half at the end is dropped; other invalid sequences become U+FFFD.
std::string propertyText(std::string_view bytes, bool latin1, bool truncated);

}  // namespace kelto::platform
