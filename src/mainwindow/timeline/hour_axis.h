#pragma once

#include <QRectF>
#include <QString>

#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "mainwindow/timeline/timeline_style.h"

class QPainter;

// The hour labels left of the lanes.
namespace kelto::HourAxis {

constexpr double kWidth = 56;

// range start + k hours while k hours do not exceed the range: n + 1 labels for n whole hours.
std::vector<Date> hours(DateInterval range);

// The time of day of each hour, in the calendar's locale. Formatting is slow enough to do once
// per range rather than on every paint.
std::vector<QString> labels(DateInterval range, const Calendar& calendar);

// The labels of `labels(range, …)` at the top trailing corner of `rect`, each 6 points above its
// hour's line and 8 points clear of the trailing edge.
void paint(QPainter& painter, const QRectF& rect, const std::vector<QString>& labels,
           double hourHeight, const TimelineStyle& style);

}  // namespace kelto::HourAxis
