#include "core/color.h"

#include <cstdint>

namespace kelto {
namespace {

std::optional<unsigned> hexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// An unsigned integer parse that takes one leading sign, as stored colours have always been
// read: "+FFFFF" is a five-digit number and "-00000" is zero.
std::optional<std::uint32_t> parseUnsignedHex(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : s) {
        auto digit = hexDigit(c);
        if (!digit) return std::nullopt;
        value = (value << 4) | *digit;
    }
    if (negative && value != 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Rgb> colorFromHex(std::string_view text) {
    if (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    auto value = parseUnsignedHex(text);
    if (!value) return std::nullopt;
    auto channel = [&](int shift) { return static_cast<double>((*value >> shift) & 0xFF) / 255.0; };
    return Rgb{channel(16), channel(8), channel(0)};
}

}  // namespace kelto
