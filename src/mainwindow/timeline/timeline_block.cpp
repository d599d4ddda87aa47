/*
 * Keeps a non-empty list of segments drawn as one block and tracks their latest end as segments
 * are added. The front segment gives the block its identity and start. The end, recorded time and
 * main segment take every segment into account.
 */
#include "mainwindow/timeline/timeline_block.h"

#include <algorithm>
#include <stdexcept>

namespace kelto {

TimelineBlock::TimelineBlock(TimelineSegment first) : end_(first.endedAt) {
    segments_.push_back(std::move(first));
}

TimelineBlock::TimelineBlock(std::vector<TimelineSegment> segments)
    : segments_(std::move(segments)) {
    // The check must come before front(), which the block's accessors rely on.
    if (segments_.empty()) throw std::invalid_argument("A timeline block needs a segment");
    end_ = segments_.front().endedAt;
    // end_ is the latest end of any segment, not the last segment's end.
    for (const auto& s : segments_) end_ = std::max(end_, s.endedAt);
}

void TimelineBlock::append(TimelineSegment segment) {
    end_ = std::max(end_, segment.endedAt);
    segments_.push_back(std::move(segment));
}

double TimelineBlock::recordedDuration() const {
    double sum = 0;
    for (const auto& s : segments_) sum += s.duration();
    return sum;
}

const TimelineSegment& TimelineBlock::mainSegment() const {
    const TimelineSegment* best = &segments_.front();
    for (const auto& s : segments_) {
        // Strict > keeps the earliest of equally long segments.
        if (s.duration() > best->duration()) best = &s;
    }
    return *best;
}

bool TimelineBlock::contains(const std::string& segmentID) const {
    return std::any_of(segments_.begin(), segments_.end(),
                       [&](const TimelineSegment& s) { return s.id == segmentID; });
}

}  // namespace kelto
