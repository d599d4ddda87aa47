/*
 * Supplies the non-template helpers of record coding: turning keys into column names, the errors
 * and text conversions used when a stored value cannot be read, log-safe escaping of stored bytes,
 * and the per-record store of values kept for re-encoding. noteUnknownText uses snakeCase and
 * loggable to write each warning, and remembers what it has logged in a shared set behind a mutex.
 * KeptValues collects entries during decoding and hands them back during encoding.
 */
#include "core/record_coding.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "core/log.h"
#include "core/text.h"

namespace kelto::coding {

std::string snakeCase(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 4);
    for (char c : key) {
        if (c >= 'A' && c <= 'Z') {
            // An underscore goes before every capital except a leading one, so "updatedHlc" gives
            // "updated_hlc" and "URL" gives "u_r_l".
            if (!out.empty()) out += '_';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

void throwTypeMismatch(std::string_view key, std::string_view expected) {
    throw DecodingError("Expected " + std::string(expected) + " for key \"" + std::string(key) +
                        "\"");
}

std::string textOf(const Value& v) {
    if (auto* text = std::get_if<std::string>(&v)) return *text;
    if (auto* number = std::get_if<std::int64_t>(&v)) return std::to_string(*number);
    // std::to_string writes six fraction digits, so 1.5 gives "1.500000"; NULL gives the empty
    // string.
    if (auto* real = std::get_if<double>(&v)) return std::to_string(*real);
    return {};
}

void noteUnknownText(std::string_view key, std::string_view text) {
    constexpr std::size_t kMostNoted = 256;
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>, std::less<>> noted;
    {
        std::lock_guard lock(mutex);
        // Once 256 pairs are noted, nothing more is stored or logged; a pair seen before fails the
        // emplace and is not logged again.
        if (noted.size() >= kMostNoted) return;
        if (!noted.emplace(std::string(key), std::string(text)).second) return;
    }
    // Logging runs after the lock is released, so other threads noting values do not wait on the
    // log.
    log("database")->warn("Read the stored {} \"{}\", which this version cannot read, as none",
                          snakeCase(key), loggable(text));
}

std::string loggable(std::string_view bytes, std::size_t limit) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    // Only the first limit bytes are read, and U8_NEXT stops at length, so a character cut by the
    // limit reads as ill-formed and is escaped byte by byte.
    const auto length = static_cast<int32_t>(std::min(bytes.size(), limit));
    std::string out;
    out.reserve(static_cast<std::size_t>(length));
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(p, i, length, c);
        // Controls, and the format characters that reorder or hide what follows them.
        const bool escaped = c < 0 || u_iscntrl(c) || u_charType(c) == U_FORMAT_CHAR;
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (!escaped) {
            out.append(bytes.substr(static_cast<std::size_t>(start),
                                    static_cast<std::size_t>(i - start)));
        } else if (c < 0) {
            for (int32_t b = start; b < i; ++b) out += fmt::format("\\x{:02X}", p[b]);
        } else {
            out += c <= 0xFF ? fmt::format("\\x{:02X}", c) : fmt::format("\\u{{{:04X}}}", c);
        }
    }
    // A trailing ellipsis shows that bytes past the limit were dropped.
    if (bytes.size() > limit) out += "\u2026";
    return out;
}

void KeptValues::keep(std::string_view key, Value stored) {
    entries_.push_back({std::string(key), std::move(stored)});
}

const Value* KeptValues::storedFor(std::string_view key, const Value& current) const {
    // Entries are searched in the order they were kept, so with two entries for one key the
    // earlier one is returned.
    if (!std::holds_alternative<std::monostate>(current)) return nullptr;
    for (const auto& entry : entries_) {
        if (entry.key == key) return &entry.stored;
    }
    return nullptr;
}

}  // namespace kelto::coding
