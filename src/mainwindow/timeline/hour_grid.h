#pragma once

#include <QRectF>

#include <vector>

#include "core/date.h"
#include "mainwindow/timeline/timeline_style.h"

class QPainter;

// The hour lines behind the lanes, with dashed half-hour lines from 100 points per hour.
namespace kelto::HourGrid {

struct Lines {
    std::vector<double> hours;      // y of each hour line from the top
    std::vector<double> halfHours;  // y of each dashed line
    bool operator==(const Lines&) const = default;
};
Lines lines(DateInterval range, double hourHeight);

// Draws the lines that cross `exposed` (of the lanes area `rect`).
void paint(QPainter& painter, const QRectF& rect, DateInterval range, double hourHeight,
           const TimelineStyle& style, const QRectF& exposed);

}  // namespace kelto::HourGrid
