#pragma once

#include <QRectF>

#include <vector>

#include "core/calendar_event.h"
#include "mainwindow/timeline/timeline_style.h"

class QPainter;

// The day's all-day events as chips in a row above the timeline, after an "All day" label.
namespace kelto::AllDayStrip {

double height(const TimelineStyle& style);
// The width of the "All day" caption, which the hour axis's column makes room for.
double captionWidth(const TimelineStyle& style);
// The width of the chips' row, for scrolling it sideways.
double contentWidth(const std::vector<CalendarEvent>& events, const TimelineStyle& style);

// The caption ends at `axisWidth`, aligned with the hour axis below; the chips follow.
// `scroll` moves the chips left by that many points; the caption stays.
void paint(QPainter& painter, const QRectF& rect, const std::vector<CalendarEvent>& events,
           double scroll, double axisWidth, const TimelineStyle& style);
// The room the chips' row has in a strip `width` wide.
double chipsWidth(double width, double axisWidth);

}  // namespace kelto::AllDayStrip
