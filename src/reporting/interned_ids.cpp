/*
 * Gives each distinct id a small dense key starting at 1, with slot 0 kept for kNone, and maps
 * keys back to ids. key appends ids it has not seen; keyOfStored repairs invalid UTF-8 through
 * db::repairedText before interning and records the raw bytes as another name for the same key; id
 * returns the stored text.
 */
#include "reporting/interned_ids.h"

#include <cstring>

#include "db/row.h"

namespace kelto {

std::size_t InternedIds::Hash::operator()(std::string_view s) const {
    // Below 16 bytes the two 8-byte reads would overlap or run past short strings, so the standard
    // hash is used instead.
    if (s.size() < 16) return std::hash<std::string_view>{}(s);
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    // memcpy reads the bytes as 64-bit words without any alignment requirement on the string's
    // data.
    std::memcpy(&head, s.data(), sizeof head);
    std::memcpy(&tail, s.data() + s.size() - sizeof tail, sizeof tail);
    // Multiplying by odd constants mixes every byte into the high bits; folded down.
    std::uint64_t h = (head * 0x9E3779B97F4A7C15ULL) ^ (tail * 0xC2B2AE3D27D4EB4FULL) ^ s.size();
    return static_cast<std::size_t>(h ^ (h >> 29));
}

InternedIds::Key InternedIds::key(std::string_view id) {
    // The transparent hash and std::equal_to<> let a string_view be looked up without building a
    // std::string.
    if (auto found = keys_.find(id); found != keys_.end()) return found->second;
    const auto key = static_cast<Key>(ids_.size());
    keys_.emplace(std::string(id), key);
    ids_.emplace_back(id);
    return key;
}

InternedIds::Key InternedIds::keyOfStored(std::string_view bytes) {
    if (auto found = keys_.find(bytes); found != keys_.end()) return found->second;
    std::string kept = db::repairedText(bytes);
    const Key k = key(kept);
    // Storing the raw bytes as an alias makes the next read of the same bytes hit the first lookup
    // without repairing again.
    if (kept != bytes) keys_.emplace(std::string(bytes), k);
    return k;
}

std::optional<std::string> InternedIds::id(Key key) const {
    if (key == kNone) return std::nullopt;
    return ids_[key];
}

}  // namespace kelto
