#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelto::platform {

// A window text property as valid UTF-8: the bytes up to the first NUL, converted from
// Latin-1 when `latin1`; when the read stopped at its limit (`truncated`) a character cut in
// half at the end is dropped; other invalid sequences become U+FFFD.
std::string propertyText(std::string_view bytes, bool latin1, bool truncated);

// How much of a window's title and of its application's name is read: nothing shows more, and
// a hostile window may set megabytes.
inline constexpr std::size_t kMaxTitleBytes = 8 * 1024;
inline constexpr std::size_t kMaxNameBytes = 1024;

// A window's title or application name as a desktop sends it (UTF-8, up to a NUL), cut to
// `limit` bytes as above; none when empty.
std::optional<std::string> windowText(std::string_view text, std::size_t limit);

}  // namespace kelto::platform
