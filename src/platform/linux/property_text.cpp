#include "platform/linux/property_text.h"

#include "core/text.h"

namespace kelto::platform {
namespace {

std::string fromLatin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Drops an incomplete multi-byte sequence at the end.
std::string_view withoutCutCharacter(std::string_view s) {
    std::size_t back = 0;
    while (back < 3 && back < s.size() &&
           (static_cast<unsigned char>(s[s.size() - 1 - back]) & 0xC0) == 0x80) {
        ++back;
    }
    if (back == s.size()) return s;
    auto lead = static_cast<unsigned char>(s[s.size() - 1 - back]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > back + 1) s.remove_suffix(back + 1);
    return s;
}

}  // namespace

std::string propertyText(std::string_view bytes, bool latin1, bool truncated) {
    auto nul = bytes.find('\0');
    bool cut = truncated && nul == std::string_view::npos;
    bytes = bytes.substr(0, nul);
    if (latin1) return fromLatin1(bytes);
    return text::validUtf8(cut ? withoutCutCharacter(bytes) : bytes);
}

std::optional<std::string> windowText(std::string_view text, std::size_t limit) {
    const bool cut = text.size() > limit;
    auto result = propertyText(text.substr(0, limit), false, cut);
    if (result.empty()) return std::nullopt;
    return result;
}

}  // namespace kelto::platform
