/*
 * Reads, writes, orders and hashes the text form of clock stamps. parse splits the text at its
 * first two dashes and reads fixed-width hex fields, description writes them back zero-padded, and
 * the ordering compares the same three fields in the order the text puts them.
 */
#include "core/hlc_timestamp.h"

#include <fmt/format.h>

#include "core/record_coding.h"

namespace kelto {
namespace {

// Exactly `width` characters: an optional leading "+" (counted in the width), then hexadecimal
// digits of either case. std::from_chars would refuse the "+".
std::optional<std::uint64_t> parseHex(std::string_view s, size_t width) {
    if (s.size() != width) return std::nullopt;
    if (s.starts_with('+')) s.remove_prefix(1);
    // A field of "+" alone has no digits.
    if (s.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Each digit shifts in four bits: "0a" gives 0 * 16 + 10 = 10.
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace

std::optional<HLCTimestamp> HLCTimestamp::parse(std::string_view text) {
    size_t first = text.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    // Everything after the second dash is the node id, dashes included: "00000000000a-0001-n-1"
    // gives wall 10, counter 1, node "n-1".
    size_t second = text.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    // At most 12 digits, so the value always fits.
    auto wall = parseHex(text.substr(0, first), 12);
    auto counter = parseHex(text.substr(first + 1, second - first - 1), 4);
    if (!wall || !counter) return std::nullopt;
    // Twelve hex digits reach at most 2^48 - 1 and four at most 0xFFFF, so both casts keep the
    // value.
    return HLCTimestamp{static_cast<std::int64_t>(*wall), static_cast<std::uint16_t>(*counter),
                        std::string(text.substr(second + 1))};
}

HLCTimestamp HLCTimestamp::decode(std::string_view text) {
    if (auto stamp = parse(text)) return *std::move(stamp);
    throw coding::DecodingError("Invalid HLC timestamp: " + std::string(text));
}

std::string HLCTimestamp::description() const {
    // Zero-padding keeps fields aligned so equal-width stamps compare as text like their values:
    // wall 10, counter 1, node "a" gives "00000000000a-0001-a".
    return fmt::format("{:012x}-{:04x}-{}", wallMillis, counter, nodeID);
}

std::strong_ordering HLCTimestamp::operator<=>(const HLCTimestamp& other) const {
    if (auto c = wallMillis <=> other.wallMillis; c != 0) return c;
    if (auto c = counter <=> other.counter; c != 0) return c;
    // Byte order, the order of the text form in SQL.
    int c = nodeID.compare(other.nodeID);
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

}  // namespace kelto

std::size_t std::hash<kelto::HLCTimestamp>::operator()(
    const kelto::HLCTimestamp& stamp) const noexcept {
    // Seeds with the wall hash and folds in counter then node id with the golden-ratio constant
    // and shifts of h, so each step depends on what was folded before.
    std::size_t h = std::hash<std::int64_t>{}(stamp.wallMillis);
    for (std::size_t part :
         {std::hash<std::uint16_t>{}(stamp.counter), std::hash<std::string>{}(stamp.nodeID)}) {
        h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    }
    return h;
}
