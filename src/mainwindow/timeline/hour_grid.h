#pragma once

#include <QRectF>

#include <vector>

#include "core/date.h"
#include "mainwindow/timeline/timeline_style.h"

class QPainter;

// The hour lines behind the lanes, with dashed half-hour lines from 100 points per hour and a
// dashed line at each finer time the axis labels.
namespace kelto::HourGrid {

struct Lines {
    std::vector<double> hours;      // y of each hour line from the top
    std::vector<double> halfHours;  // y of each dashed half-hour line
    std::vector<double> steps;      // y of the other dashed lines, at the axis's finer labels
    bool operator==(const Lines&) const = default;
};
// `labelStep`: the minutes between the axis's labels (HourAxis::labelStep).
Lines lines(DateInterval range, double hourHeight, int labelStep = 60);

// Draws the lines that cross `exposed` (of the lanes area `rect`).
void paint(QPainter& painter, const QRectF& rect, DateInterval range, double hourHeight,
           const TimelineStyle& style, const QRectF& exposed, int labelStep = 60);

}  // namespace kelto::HourGrid
