#pragma once

#include <string>
#include <vector>

#include "core/date.h"
#include "storage/timeline_segment.h"

namespace kelto {

// Consecutive segments of one app and project drawn as one block. Never empty: the first segment
// gives the block its id, app, project and start.
class TimelineBlock {
public:
    explicit TimelineBlock(TimelineSegment first);
    // Throws std::invalid_argument for an empty list.
    explicit TimelineBlock(std::vector<TimelineSegment> segments);

    const std::vector<TimelineSegment>& segments() const { return segments_; }
    void append(TimelineSegment segment);

    const std::string& id() const { return segments_.front().id; }
    const std::string& appID() const { return segments_.front().appID; }
    const std::string& appName() const { return segments_.front().appName; }
    const std::optional<std::string>& projectID() const { return segments_.front().projectID; }
    Date start() const { return segments_.front().startedAt; }
    // The latest end among the segments.
    Date end() const { return end_; }
    double duration() const { return secondsBetween(start(), end_); }
    // The sum of the segments' own lengths: less than `duration` over holes, more over overlaps.
    double recordedDuration() const;
    // The longest segment; the earliest in the list among equally long ones.
    const TimelineSegment& mainSegment() const;
    bool contains(const std::string& segmentID) const;

    bool operator==(const TimelineBlock& other) const { return segments_ == other.segments_; }

private:
    std::vector<TimelineSegment> segments_;
    Date end_;
};

}  // namespace kelto
