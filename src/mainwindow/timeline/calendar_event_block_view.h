#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>
#include <string>

#include "core/calendar.h"
#include "core/calendar_event.h"
#include "mainwindow/timeline/timeline_style.h"

class QPainter;

// One timed calendar event in the calendar lane, painted into the rectangle the canvas gives it.
namespace kelto::CalendarEventBlockView {

// How much text an event of a given drawn height shows.
struct LabelLayout {
    bool visible = false;  // from 16 points
    int titleLines = 1;    // 2 from 40 points
    bool showsTime = false;   // from 34 points
    bool showsPlace = false;  // from 50 points, when there is a place
    double topInset = 1;
    bool operator==(const LabelLayout&) const = default;
};
LabelLayout labelLayout(double height, bool hasPlace);

// The location, else the host of the event's address; none with neither.
std::optional<std::string> place(const CalendarEvent& event);
// "9:00 AM–9:30 AM".
QString timeRange(const CalendarEvent& event, const Calendar& calendar);
// Title, time range and location joined by ", ": the tooltip and the accessibility name.
QString tooltip(const CalendarEvent& event, const Calendar& calendar);
// The address "Open Link" opens: only an http or https address; none for any other scheme.
std::optional<std::string> openableLink(const CalendarEvent& event);
// The calendar's colour, gray when missing or not a colour.
QColor tint(const std::optional<std::string>& colorHex, const TimelineStyle& style);

// `timeRange` is the event's `timeRange(…)`, formatted once by the caller (formatting is slow).
void paint(QPainter& painter, const QRectF& rect, const CalendarEvent& event,
           const QString& timeRange, const TimelineStyle& style);

}  // namespace kelto::CalendarEventBlockView
