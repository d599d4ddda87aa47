#pragma once

#include <QColor>
#include <QRect>

#include <vector>

#include "core/calendar.h"
#include "mainwindow/timeline/trend.h"

class QPainter;
class QPalette;

namespace kelto {

// The colour of a row's sparkline: the accent, and on a selected row (filled with the accent)
// the selection's text colour.
QColor sparklineColor(const QPalette& palette, bool selected);

// Draws a trend's bars into `box` in `color` at 0.7 opacity; no axes, no legend.
void paintSparkline(QPainter& painter, const QRect& box, const std::vector<TrendBucket>& buckets,
                    CalendarUnit unit, const Calendar& calendar, Date now, const QColor& color);

}  // namespace kelto
