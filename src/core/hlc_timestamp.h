#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelto {

// A hybrid-logical-clock stamp. Text form: 12+ lower-case hex digits of wallMillis, "-",
// 4 hex digits of counter, "-", node id; it sorts as text exactly as the stamps sort.
struct HLCTimestamp {
    std::int64_t wallMillis = 0;
    std::uint16_t counter = 0;
    std::string nodeID;

    static HLCTimestamp zero() { return {}; }

    // The parser of the text form; no value when the text does not parse.
    static std::optional<HLCTimestamp> parse(std::string_view text);
    // Parses or throws coding::DecodingError("Invalid HLC timestamp: <text>").
    static HLCTimestamp decode(std::string_view text);
    std::string description() const;

    bool operator==(const HLCTimestamp&) const = default;
    std::strong_ordering operator<=>(const HLCTimestamp& other) const;
};

}  // namespace kelto

// Combines wallMillis, counter and nodeID in that order.
template <>
struct std::hash<kelto::HLCTimestamp> {
    std::size_t operator()(const kelto::HLCTimestamp& stamp) const noexcept;
};
