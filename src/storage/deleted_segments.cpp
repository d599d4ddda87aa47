/*
 * Keeps, under one mutex, the ids of deleted segments with their start times, and the erasures
 * asked in this run. add() forgets entries that started at or before kLongestSegment before now.
 * Callers hold an erasure by its index in erasures_, which only grows, and set its finished and
 * stored flags, its kept id and its last row through that index. A last row is fixed once, by
 * takeLastRows() or lastRow(), and lowerLastRows() only lowers it.
 */
#include "storage/deleted_segments.h"

#include <algorithm>
#include <limits>

namespace kelto {

void DeletedSegments::add(const std::vector<Entry>& segments, Date now) {
    const Date horizon = now - kLongestSegment;
    std::lock_guard lock(mutex_);
    std::erase_if(startedAt_, [&](const auto& entry) { return entry.second <= horizon; });
    for (const auto& segment : segments) {
        // insert_or_assign makes a repeated id take the newer start time.
        if (segment.startedAt > horizon) startedAt_.insert_or_assign(segment.id, segment.startedAt);
    }
}

bool DeletedSegments::contains(std::string_view id) const {
    std::lock_guard lock(mutex_);
    return startedAt_.find(id) != startedAt_.end();
}

std::size_t DeletedSegments::size() const {
    std::lock_guard lock(mutex_);
    return startedAt_.size();
}

std::uint64_t DeletedSegments::handOver() {
    std::lock_guard lock(mutex_);
    // Returns the count before the increment; held() reports the current count.
    return handedOver_++;
}

DeletedSegments::Held DeletedSegments::held(std::optional<std::string> open) const {
    std::lock_guard lock(mutex_);
    return {handedOver_, std::move(open)};
}

std::size_t DeletedSegments::erasing(const std::optional<DateInterval>& interval, Held held) {
    std::lock_guard lock(mutex_);
    erasures_.push_back({.interval = interval, .held = std::move(held)});
    // The index stays valid for the run because entries are only appended.
    return erasures_.size() - 1;
}

void DeletedSegments::finished(std::size_t erasure) {
    std::lock_guard lock(mutex_);
    // An index outside the list is ignored, as in stored() and keptAs().
    if (erasure < erasures_.size()) erasures_[erasure].finished = true;
}

void DeletedSegments::stored(std::size_t erasure) {
    std::lock_guard lock(mutex_);
    if (erasure < erasures_.size()) erasures_[erasure].stored = true;
}

bool DeletedSegments::isStored(std::size_t erasure) const {
    std::lock_guard lock(mutex_);
    return erasure < erasures_.size() && erasures_[erasure].stored;
}

std::string DeletedSegments::keptAs(std::size_t erasure, std::string id) {
    std::lock_guard lock(mutex_);
    if (erasure >= erasures_.size()) return id;
    auto& kept = erasures_[erasure].kept;
    // The first id given wins; later calls return it unchanged.
    if (!kept) kept = std::move(id);
    return *kept;
}

void DeletedSegments::storedKept(const std::string& id) {
    std::lock_guard lock(mutex_);
    for (auto& erasure : erasures_) {
        // Every erasure kept under this id is marked stored.
        if (erasure.kept == id) erasure.stored = true;
    }
}

std::optional<std::int64_t> DeletedSegments::takenLastRow(std::size_t erasure) const {
    std::lock_guard lock(mutex_);
    return erasure < erasures_.size() ? erasures_[erasure].lastRow : std::nullopt;
}

namespace {

std::int64_t rowOrLowest(std::optional<std::int64_t> row) {
    return row.value_or(std::numeric_limits<std::int64_t>::min());
}

}  // namespace

void DeletedSegments::takeLastRows(const std::function<std::optional<std::int64_t>()>& highest) {
    std::size_t asked = 0;
    {
        std::lock_guard lock(mutex_);
        // Nothing to do when each erasure has its bound, which includes an empty list.
        if (std::all_of(erasures_.begin(), erasures_.end(),
                        [](const Erasure& erasure) { return erasure.lastRow.has_value(); })) {
            return;
        }
        // Erasures added while the lock is released below are past this count and get no bound
        // from this read.
        asked = erasures_.size();
    }
    // Read outside the lock: the window's thread asks without waiting for SQL. Those asked
    // meanwhile take theirs in the next write, after what this one stores.
    const std::int64_t row = rowOrLowest(highest());
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < asked; ++i) {
        if (!erasures_[i].lastRow) erasures_[i].lastRow = row;
    }
}

std::int64_t DeletedSegments::lastRow(std::size_t erasure, std::optional<std::int64_t> highest) {
    std::lock_guard lock(mutex_);
    // An unknown index gets the highest row without recording it anywhere.
    if (erasure >= erasures_.size()) return rowOrLowest(highest);
    auto& bound = erasures_[erasure].lastRow;
    // The first call fixes the bound; later calls return it whatever the highest row is then.
    if (!bound) bound = rowOrLowest(highest);
    return *bound;
}

void DeletedSegments::lowerLastRows(std::optional<std::int64_t> highest) {
    const std::int64_t row = rowOrLowest(highest);
    std::lock_guard lock(mutex_);
    for (auto& erasure : erasures_) {
        if (erasure.lastRow && *erasure.lastRow > row) erasure.lastRow = row;
    }
}

std::vector<DeletedSegments::Erasure> DeletedSegments::erasures() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock.
    return erasures_;
}

}  // namespace kelto
