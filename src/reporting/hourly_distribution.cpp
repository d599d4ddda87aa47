/*
 * Sums time per clock hour of the day and per key across all days. The StatSegment overload puts
 * each segment's key into the project column of a SegmentTable and hands it to the table overload.
 * That overload splits each row into clock-hour slices with ClockHours, adds them into flat arrays
 * indexed by hour and key, then emits the filled cells hour by hour, each hour's buckets sorted by
 * key text.
 */
#include "reporting/hourly_distribution.h"

#include <algorithm>

#include "reporting/clock_hours.h"

namespace kelto {

std::string HourBucket::id() const {
    // An absent key leaves only the hour and the colon.
    return std::to_string(hour) + ":" + key.value_or("");
}

namespace HourlyDistribution {

std::vector<HourBucket> buckets(const std::vector<StatSegment>& segments, const KeyFunction& key,
                                const Calendar& calendar) {
    SegmentTable table;
    for (const auto& s : segments) {
        const auto k = key(s);
        // The key goes in the project column with no app, which is why the delegation below reads
        // &SegmentTable::Row::project.
        table.add({SegmentTable::kNone, k ? table.ids().key(*k) : SegmentTable::kNone, s.startedAt,
                   s.endedAt});
    }
    return buckets(table, &SegmentTable::Row::project, calendar);
}

std::vector<HourBucket> buckets(const SegmentTable& segments,
                                SegmentTable::Key SegmentTable::Row::*key,
                                const Calendar& calendar) {
    // Seconds by hour and key, in one flat table; a cell is a bucket once any time fell in it.
    const std::size_t keys = segments.ids().size();
    // Cell index is hour * keys + key; key 0 (kNone) has its own column, so unassigned time forms
    // its own bucket.
    std::vector<double> seconds(24 * keys, 0.0);
    std::vector<bool> used(24 * keys, false);
    ClockHours hours(calendar);
    for (const auto& row : segments.rows()) {
        // Rows with zero, negative or NaN duration, and rows isSliceable rejects, add nothing to
        // any hour.
        if (!(row.duration() > 0) || !isSliceable(row.startedAt, row.endedAt)) continue;
        const SegmentTable::Key k = row.*key;
        hours.slice(row.startedAt, row.endedAt, [&](int hour, double s) {
            const std::size_t cell = static_cast<std::size_t>(hour) * keys + k;
            seconds[cell] += s;
            used[cell] = true;
        });
    }

    std::vector<HourBucket> result;
    for (int hour = 0; hour < 24; ++hour) {
        const std::size_t first = result.size();
        for (std::size_t k = 0; k < keys; ++k) {
            const std::size_t cell = static_cast<std::size_t>(hour) * keys + k;
            // A bucket exists because a slice landed in the cell, tracked by used, not because its
            // sum is nonzero.
            if (used[cell]) {
                result.push_back(HourBucket{
                    hour, segments.ids().id(static_cast<SegmentTable::Key>(k)), seconds[cell]});
            }
        }
        // std::string compares bytes, which is code-point order for valid UTF-8.
        std::sort(result.begin() + static_cast<std::ptrdiff_t>(first), result.end(),
                  [](const HourBucket& a, const HourBucket& b) {
                      // A missing key and an empty key both compare as empty text, so they sort
                      // first in their hour.
                      return a.key.value_or("") < b.key.value_or("");
                  });
    }
    return result;
}

}  // namespace HourlyDistribution
}  // namespace kelto
