/*
 * Hosts the strip painter in a widget of fixed height, keeping the events, the sideways scroll
 * offset and the axis width that AllDayStrip's functions take. New events reset the scroll and
 * rebuild the accessible name. Wheel turns move the offset only within the width by which the
 * chips overflow their row.
 */
#include "mainwindow/timeline/all_day_strip_widget.h"

#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "mainwindow/timeline/all_day_strip.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"

namespace kelto {

AllDayStripWidget::AllDayStripWidget(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AllDayStripWidget::setEvents(std::vector<CalendarEvent> events) {
    events_ = std::move(events);
    // Reset so a shorter list never keeps an offset past its end.
    scroll_ = 0;
    QString names;
    // The accessible name lists the titles, separated by commas, each passed through kit::isolated
    // with the joined-field limit.
    for (const auto& e : events_) names += (names.isEmpty() ? "" : ", ") + kit::isolated(e.title, kit::kJoinedFieldLimit);
    setAccessibleName(names);
    updateGeometry();
    update();
}

void AllDayStripWidget::setAxisWidth(double width) {
    if (width == axisWidth_) return;
    axisWidth_ = width;
    update();
}

QSize AllDayStripWidget::sizeHint() const {
    return {400, static_cast<int>(std::ceil(AllDayStrip::height(TimelineStyle::from(palette()))))};
}

void AllDayStripWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    AllDayStrip::paint(painter, rect(), events_, scroll_, axisWidth_, TimelineStyle::from(palette()));
}

void AllDayStripWidget::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Sideways motion wins and a plain wheel scrolls sideways; the sign is flipped, and half is
    // applied, so a 120-unit notch moves 60 points.
    const double step = delta.x() != 0 ? -delta.x() : -delta.y();
    const double room = AllDayStrip::contentWidth(events_, TimelineStyle::from(palette())) -
                        AllDayStrip::chipsWidth(width(), axisWidth_);
    // When the chips fit, the room is zero or less and the offset stays at 0.
    const double scroll = std::clamp(scroll_ + step / 2, 0.0, std::max(0.0, room));
    // An unchanged offset leaves the event ignored, so Qt passes it on to the parent widget.
    if (scroll == scroll_) return event->ignore();
    scroll_ = scroll;
    update();
}

}  // namespace kelto
