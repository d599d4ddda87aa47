/*
 * Formats a row's share and lays out the row's sparkline. `domain` picks the time axis from the
 * buckets, and `bars` maps each bucket that has time onto that axis as a rectangle in the given
 * box, its height scaled against the largest bucket.
 */
#include "mainwindow/apps/app_usage_row.h"

#include <algorithm>

#include "shell/kit/formatting.h"

namespace kelto {

QString AppUsageRow::shareText() const { return kit::format::percent(share); }

namespace Sparkline {

DateInterval domain(const std::vector<TrendBucket>& buckets, CalendarUnit unit,
                    const Calendar& calendar, Date now) {
    if (buckets.empty()) return {now, now};
    return {buckets.front().start, calendar.adding(unit, 1, buckets.back().start)};
}

std::vector<QRectF> bars(const std::vector<TrendBucket>& buckets, CalendarUnit unit,
                         const Calendar& calendar, Date now, QSizeF size) {
    std::vector<QRectF> out;
    const DateInterval axis = domain(buckets, unit, calendar, now);
    const double span = secondsBetween(axis.start, axis.end);
    double largest = 0;
    for (const auto& b : buckets) largest = std::max(largest, b.seconds);
    // No bars when the axis has no length or no bucket has time; this also keeps the divisions
    // below from dividing by zero.
    if (span <= 0 || largest <= 0) return out;
    for (const auto& b : buckets) {
        // Written as a negation so that a NaN count is skipped as well as zero or negative ones.
        if (!(b.seconds > 0)) continue;
        const double left = secondsBetween(axis.start, b.start) / span * size.width();
        const double right =
            secondsBetween(axis.start, calendar.adding(unit, 1, b.start)) / span * size.width();
        // A hair of space between neighbours while the bars are wide enough to show it.
        const double gap = right - left > 3 ? 1 : 0;
        // Heights grow up from the bottom edge. For example, in a box 18 high, a bucket with half
        // the largest's seconds gets height 9 and a top of 9.
        const double height = std::min(1.0, b.seconds / largest) * size.height();
        out.emplace_back(left, size.height() - height, right - left - gap, height);
    }
    return out;
}

}  // namespace Sparkline
}  // namespace kelto
