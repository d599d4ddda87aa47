#include "storage/deleted_segments.h"

#include <algorithm>

namespace kelto {

void DeletedSegments::add(const std::vector<Entry>& segments, Date now) {
    const Date horizon = now - kLongestSegment;
    std::lock_guard lock(mutex_);
    std::erase_if(startedAt_, [&](const auto& entry) { return entry.second <= horizon; });
    for (const auto& segment : segments) {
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
    return handedOver_++;
}

DeletedSegments::Held DeletedSegments::held(std::optional<std::string> open) const {
    std::lock_guard lock(mutex_);
    return {handedOver_, std::move(open)};
}

std::size_t DeletedSegments::erasing(const std::optional<DateInterval>& interval, Held held) {
    std::lock_guard lock(mutex_);
    erasures_.push_back({interval, std::move(held), false});
    return erasures_.size() - 1;
}

void DeletedSegments::finished(std::size_t erasure) {
    std::lock_guard lock(mutex_);
    if (erasure < erasures_.size()) erasures_[erasure].finished = true;
}

std::vector<DeletedSegments::Erasure> DeletedSegments::erasures() const {
    std::lock_guard lock(mutex_);
    return erasures_;
}

}  // namespace kelto
