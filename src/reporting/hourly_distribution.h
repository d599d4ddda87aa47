#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "reporting/segment_table.h"
#include "reporting/stat_segment.h"

namespace kelto {

// The time of one key (a project id or an app's bundle identifier; none for unassigned time)
// in one clock hour of the day.
struct HourBucket {
    int hour = 0;
    std::optional<std::string> key;
    double seconds = 0;

    // "9:" followed by the key's text.
    std::string id() const;
    bool operator==(const HourBucket&) const = default;
};

namespace HourlyDistribution {

using KeyFunction = std::function<std::optional<std::string>(const StatSegment&)>;

// Seconds per clock hour and key, summed over the days of the segments; sorted by hour, then
// by key text in code-point order with a missing key as the empty text.
std::vector<HourBucket> buckets(const std::vector<StatSegment>& segments, const KeyFunction& key,
                                const Calendar& calendar);
// The same keyed by one column of the table (&SegmentTable::Row::app or ::project).
std::vector<HourBucket> buckets(const SegmentTable& segments,
                                SegmentTable::Key SegmentTable::Row::*key,
                                const Calendar& calendar);

}  // namespace HourlyDistribution
}  // namespace kelto
