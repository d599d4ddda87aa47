#pragma once

#include <QColor>
#include <QRect>

#include <vector>

#include "core/calendar.h"
#include "mainwindow/timeline/trend.h"

class QPainter;

namespace kelto {

// Draws a trend's bars into `box` in the accent colour at 0.7 opacity; no axes, no legend.
void paintSparkline(QPainter& painter, const QRect& box, const std::vector<TrendBucket>& buckets,
                    CalendarUnit unit, const Calendar& calendar, Date now, const QColor& accent);

}  // namespace kelto
