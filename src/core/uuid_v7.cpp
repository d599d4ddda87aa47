/*
 * Makes version-7 UUIDs and reads them back. generate(Date) turns the date into whole
 * milliseconds, fills 16 bytes from getrandom and feeds them one by one to the template generate,
 * which overwrites the time, version and variant bits. timestamp reads the first six bytes back as
 * milliseconds; text prints the usual 8-4-4-4-12 hex form.
 */
#include "core/uuid_v7.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace kelto {
namespace {

UUID secureRandomBytes() {
    UUID bytes{};
    size_t filled = 0;
    // getrandom may fill fewer bytes than asked, so the loop continues from where it stopped; an
    // interrupted call is simply repeated.
    while (filled < bytes.size()) {
        ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Ids must never repeat: no fallback to a weaker source.
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<size_t>(n);
    }
    return bytes;
}

}  // namespace

UUID UUIDv7::generate(Date date) {
    double millis = secondsSince1970(date) * 1000.0;
    // Dates before 1970, NaN and values beyond any clock time all give time field 0.
    std::uint64_t whole = 0;
    // Only a positive count is used; zero and negative ones leave 0. The template's shifts keep
    // only the low 48 bits.
    if (auto m = truncatedInt64(millis); m && *m > 0) whole = static_cast<std::uint64_t>(*m);
    UUID random = secureRandomBytes();
    size_t next = 0;
    // The template calls this exactly 16 times, so next runs from 0 to 15 and stays in the array.
    return generate(whole, [&] { return random[next++]; });
}

std::optional<Date> UUIDv7::timestamp(const UUID& uuid) {
    // The version is the high nibble of byte 6: 0x7X for version 7.
    if ((uuid[6] >> 4) != 0x7) return std::nullopt;
    std::uint64_t millis = 0;
    // Bytes 0 to 5 form the milliseconds big-endian.
    for (int i = 0; i < 6; ++i) millis = (millis << 8) | uuid[i];
    return dateFromSecondsSince1970(static_cast<double>(millis) / 1000.0);
}

std::string UUIDv7::text(const UUID& uuid) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < uuid.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give 32 hex digits plus 4 dashes, 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kDigits[uuid[i] >> 4];
        out += kDigits[uuid[i] & 0x0F];
    }
    return out;
}

std::string KeltoID::make(Date date) {
    return UUIDv7::text(UUIDv7::generate(date));
}

}  // namespace kelto
