#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "mainwindow/timeline/trend.h"
#include "storage/app_usage.h"

namespace kelto {

// One row of the Apps list: the app, its share of the period's tracked time (0 when nothing
// was tracked), its time per hour, day or month of the period and the unit of one bar.
struct AppUsageRow {
    AppUsage app;
    double share = 0;
    std::vector<TrendBucket> trend;
    CalendarUnit unit = CalendarUnit::day;

    // The share as a whole percentage in the user's locale ("46%", ties to even).
    QString shareText() const;
    bool operator==(const AppUsageRow&) const = default;
};

// The small bar chart of a row.
namespace Sparkline {

// The time axis: from the first bucket's start to one unit after the last one's, so the last
// bar is as wide as the others and the chart spans the whole period; now to now without
// buckets.
DateInterval domain(const std::vector<TrendBucket>& buckets, CalendarUnit unit,
                    const Calendar& calendar, Date now);

// The bars in a box of `size`: each spans its bucket's unit on the domain, its height the
// seconds against the largest (no bar for 0).
std::vector<QRectF> bars(const std::vector<TrendBucket>& buckets, CalendarUnit unit,
                         const Calendar& calendar, Date now, QSizeF size);

}  // namespace Sparkline
}  // namespace kelto
