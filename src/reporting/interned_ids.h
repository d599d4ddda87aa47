#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelto {

// App and project ids held once each and named by small keys, so that reading many rows that
// repeat a few ids allocates nothing per row.
class InternedIds {
public:
    using Key = std::uint32_t;
    // No id (unassigned time, a NULL column).
    static constexpr Key kNone = 0;

    // The key of an id, taken as given.
    Key key(std::string_view id);
    // The key of an id read from the database: invalid UTF-8 is repaired in the kept id, and
    // ids that differ only in their invalid bytes share one key.
    Key keyOfStored(std::string_view bytes);
    Key keyOfStored(std::optional<std::string_view> bytes) {
        return bytes ? keyOfStored(*bytes) : kNone;
    }
    // The id of a key; none for kNone.
    std::optional<std::string> id(Key key) const;
    // One more than the largest key: the size of a table indexed by key.
    std::size_t size() const { return ids_.size(); }

private:
    // Ids are few and mostly differ in their ends ("com.vendor.chat", UUIDs): the length and
    // the first and last eight bytes tell them apart for a fraction of a full hash's cost.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const;
    };

    // Index 0 is the unused slot of kNone.
    std::vector<std::string> ids_ = {std::string()};
    std::unordered_map<std::string, Key, Hash, std::equal_to<>> keys_;
};

}  // namespace kelto
