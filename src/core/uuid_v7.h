#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/date.h"

namespace kelto {

using UUID = std::array<std::uint8_t, 16>;

// Version-7 UUIDs: 48 bits of Unix milliseconds, then version, variant and 74 random bits.
namespace UUIDv7 {

// Uses the system's secure random source. A date before 1970 or NaN gives time field 0.
UUID generate(Date date);
// `random` is called for each of the 16 bytes in order and returns 0...255.
template <class RandomByte>
UUID generate(std::uint64_t millis, RandomByte&& random);
// The creation time of a version-7 UUID; no value for any other version.
std::optional<Date> timestamp(const UUID& uuid);
// The standard 36-character lower-case text form.
std::string text(const UUID& uuid);

}  // namespace UUIDv7

template <class RandomByte>
UUID UUIDv7::generate(std::uint64_t millis, RandomByte&& random) {
    UUID b{};
    for (auto& byte : b) byte = static_cast<std::uint8_t>(random());
    for (int i = 0; i < 6; ++i) b[i] = static_cast<std::uint8_t>(millis >> (40 - 8 * i));
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x70);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    return b;
}

// Ids of newly created records: the lower-case text of a version-7 UUID made at that time.
namespace KeltoID {
std::string make(Date date);
}  // namespace KeltoID

}  // namespace kelto
