#pragma once

#include <QRectF>

#include <vector>

#include "core/calendar_event.h"
#include "mainwindow/timeline/timeline_style.h"

class QPainter;

// The day's all-day events as chips in a row above the timeline, after an "All day" label.
namespace kelto::AllDayStrip {

double height(const TimelineStyle& style);
// The width of the chips' row, for scrolling it sideways.
double contentWidth(const std::vector<CalendarEvent>& events, const TimelineStyle& style);

// `scroll` moves the chips left by that many points; the label stays.
void paint(QPainter& painter, const QRectF& rect, const std::vector<CalendarEvent>& events,
           double scroll, const TimelineStyle& style);

}  // namespace kelto::AllDayStrip
