#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace kelto {

// A few expensive objects (ICU formatters) kept by what they were made from. The cache holds at
// most `capacity` entries and drops the oldest made; it is not locked, so formatters that change
// while they format are kept per thread (a `thread_local` cache).
template <class Entry>
class RecentCache {
public:
    explicit RecentCache(std::size_t capacity) : capacity_(capacity) {}

    // The kept entry `matches` accepts, else the one `make` returns (a std::optional<Entry>;
    // none is not kept and gives null).
    template <class Matches, class Make>
    Entry* find(Matches matches, Make make) {
        for (Entry& entry : entries_) {
            if (matches(entry)) return &entry;
        }
        std::optional<Entry> made = make();
        if (!made) return nullptr;
        if (entries_.size() == capacity_) entries_.erase(entries_.begin());
        entries_.push_back(std::move(*made));
        return &entries_.back();
    }

private:
    std::size_t capacity_;
    std::vector<Entry> entries_;
};

}  // namespace kelto
