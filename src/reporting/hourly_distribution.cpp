#include "reporting/hourly_distribution.h"

#include <algorithm>
#include <unordered_map>

#include "reporting/clock_hours.h"

namespace kelto {

std::string HourBucket::id() const {
    return std::to_string(hour) + ":" + key.value_or("");
}

namespace HourlyDistribution {

std::vector<HourBucket> buckets(const std::vector<StatSegment>& segments, const KeyFunction& key,
                                const Calendar& calendar) {
    std::unordered_map<std::string, HourBucket> byID;
    ClockHours hours(calendar);
    for (const auto& segment : segments) {
        if (!(segment.duration() > 0) || !isSliceable(segment.startedAt, segment.endedAt)) {
            continue;
        }
        const std::optional<std::string> k = key(segment);
        hours.slice(segment.startedAt, segment.endedAt, [&](int hour, double seconds) {
            HourBucket fresh{hour, k, 0};
            auto [it, inserted] = byID.try_emplace(fresh.id(), fresh);
            it->second.seconds += seconds;
        });
    }

    std::vector<HourBucket> result;
    result.reserve(byID.size());
    for (auto& entry : byID) result.push_back(std::move(entry.second));
    // std::string compares bytes, which is code-point order for valid UTF-8.
    std::sort(result.begin(), result.end(), [](const HourBucket& a, const HourBucket& b) {
        if (a.hour != b.hour) return a.hour < b.hour;
        return a.key.value_or("") < b.key.value_or("");
    });
    return result;
}

}  // namespace HourlyDistribution
}  // namespace kelto
