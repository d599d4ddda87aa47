#include "reporting/interned_ids.h"

#include "db/row.h"

namespace kelto {

InternedIds::Key InternedIds::key(std::string_view id) {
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
    if (kept != bytes) keys_.emplace(std::string(bytes), k);
    return k;
}

std::optional<std::string> InternedIds::id(Key key) const {
    if (key == kNone) return std::nullopt;
    return ids_[key];
}

}  // namespace kelto
