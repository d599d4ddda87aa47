/*
 * Lays out the all-day strip, the column headings, their dividers and a scroll area holding the
 * lanes in one column, and sends pinches and Ctrl+wheel over any of them through zoom(). setInput
 * gives the strip the all-day events, gives the rest of the input to the lanes, and when the hour
 * height changes scrolls so the anchored time stays where it was on screen. The first scroll
 * position is set once, after the first show, from the layout's opening focus. Zooming never sets
 * the hour height itself: it calls actions_.setHourHeight, and the pointer anchor counts only if
 * that call reaches setInput before returning, because the anchor is cleared right after.
 */
#include "mainwindow/timeline/timeline_canvas.h"

#include <QFrame>
#include <QNativeGestureEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "mainwindow/timeline/all_day_strip_widget.h"
#include "mainwindow/timeline/timeline_column_header.h"
#include "shell/kit/cached_scroll_bar.h"
#include "shell/kit/divider.h"

namespace kelto {

TimelineCanvas::TimelineCanvas(kit::Environment environment, QWidget* parent)
    : QWidget(parent),
      allDay_(new AllDayStripWidget(this)),
      allDayDivider_(kit::divider(this)),
      header_(new TimelineColumnHeader(this)),
      headerDivider_(kit::divider(this)),
      scroll_(new QScrollArea(this)),
      lanes_(new TimelineLanes(std::move(environment))),
      tick_(new QTimer(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(allDay_);
    column->addWidget(allDayDivider_);
    column->addWidget(header_);
    column->addWidget(headerDivider_);
    column->addWidget(scroll_, 1);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kit::useCachedScrollBars(scroll_);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(lanes_);
    scroll_->setMinimumHeight(static_cast<int>(kMinimumViewportHeight));
    // Keyboard focus given to the scroll area or the canvas lands on the lanes, which move the
    // keyboard selection that reveal() then follows.
    scroll_->setFocusProxy(lanes_);
    setFocusProxy(lanes_);
    // The filter on each child lets a zoom gesture over any of them reach zoom() before the child
    // handles it, so a Ctrl+wheel over the viewport zooms instead of scrolling.
    for (QWidget* w : {static_cast<QWidget*>(allDay_), static_cast<QWidget*>(header_),
                       scroll_->viewport(), static_cast<QWidget*>(lanes_)}) {
        w->installEventFilter(this);
    }
    // The headings above the lanes start where the lanes do.
    connect(lanes_, &TimelineLanes::relaidOut, this, [this] {
        allDay_->setAxisWidth(lanes_->axisWidth());
        header_->setAxisWidth(lanes_->axisWidth());
    });
    // Sets the axis width once now, without waiting for the first relaidOut.
    allDay_->setAxisWidth(lanes_->axisWidth());
    header_->setAxisWidth(lanes_->axisWidth());
    connect(lanes_, &TimelineLanes::keyboardSelected, this, &TimelineCanvas::reveal);
    // All headings start hidden; setInput shows the strip only when it has all-day events, and the
    // column header only in the by-app grouping.
    allDay_->hide();
    allDayDivider_->hide();
    header_->hide();
    headerDivider_->hide();

    // The now marker, the range and the hours follow the clock and the calendar once a minute.
    tick_->setInterval(60'000);
    connect(tick_, &QTimer::timeout, this, &TimelineCanvas::followClock);
    tick_->start();
}

void TimelineCanvas::followClock() {
    lanes_->refresh();
    emit minutePassed();
}

void TimelineCanvas::setActions(Actions actions) {
    actions_ = actions;
    lanes_->setActions(actions);
}

void TimelineCanvas::setInput(TimelineCanvasInput input) {
    std::vector<CalendarEvent> allDay;
    // The strip takes all-day events only while the calendar is shown, so hiding the calendar also
    // hides the strip.
    if (input.showsCalendar) {
        std::copy_if(input.events.begin(), input.events.end(), std::back_inserter(allDay),
                     [](const CalendarEvent& e) { return e.isAllDay; });
    }
    const bool showsStrip = !allDay.empty();
    allDay_->setEvents(std::move(allDay));
    allDay_->setVisible(showsStrip);
    allDayDivider_->setVisible(showsStrip);
    const bool byApp = input.grouping == TimelineGrouping::byApp;
    // Read before the input is moved into the lanes below.
    const bool showsCalendar = input.showsCalendar;
    // A zoom keeps the time at its anchor where it was on screen.
    QScrollBar* bar = scroll_->verticalScrollBar();
    std::optional<std::pair<Date, double>> anchor;
    // Skipped before the first scroll is placed and when the hour height is unchanged. Example: a
    // 400-point viewport scrolled to 1000 with no pointer anchor gives at = 200, so the time at y
    // 1200 is kept and the bar goes to its new y minus 200.
    if (scrollPlaced_ && input.hourHeight != lanes_->input().hourHeight) {
        const double at = zoomAnchor_.value_or(scroll_->viewport()->height() / 2.0);
        anchor = {lanes_->layout().dateAt(bar->value() + at), at};
    }
    lanes_->setInput(std::move(input));
    if (anchor) {
        // The scroll range must already fit the new content height, or setValue would be clamped
        // to the old maximum.
        fitScrollRange();
        bar->setValue(static_cast<int>(std::lround(lanes_->layout().y(anchor->first) - anchor->second)));
    }
    header_->setColumns(byApp ? lanes_->layout().columns : std::vector<TimelineColumn>{},
                        showsCalendar);
    header_->setVisible(byApp);
    headerDivider_->setVisible(byApp);
}

QSize TimelineCanvas::minimumSizeHint() const {
    const QSize own = QWidget::minimumSizeHint();
    const int lanes = lanes_->minimumSizeHint().width() +
                      scroll_->verticalScrollBar()->sizeHint().width() + 2 * scroll_->frameWidth();
    return {std::max(own.width(), lanes), own.height()};
}

void TimelineCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Deferred to the event loop, after the show event returns; placeInitialScroll checks the
    // visibility again.
    if (!scrollPlaced_) QTimer::singleShot(0, this, [this] { placeInitialScroll(); });
}

void TimelineCanvas::fitScrollRange() {
    // The scroll range follows the lanes' height now, not at the next layout pass.
    lanes_->resize(scroll_->viewport()->width(),
                   std::max(lanes_->minimumHeight(), scroll_->viewport()->height()));
}

void TimelineCanvas::placeInitialScroll() {
    // Guards against a second call and against the widget being hidden before the deferred call
    // runs.
    if (scrollPlaced_ || !isVisible()) return;
    scrollPlaced_ = true;
    fitScrollRange();
    const TimelineCanvasLayout& layout = lanes_->layout();
    const double value =
        layout.initialScroll(layout.openingFocus(), scroll_->viewport()->height());
    scroll_->verticalScrollBar()->setValue(static_cast<int>(std::lround(value)));
}

void TimelineCanvas::reveal(double top, double bottom) {
    // The selection the keys move is followed; a clicked block is in view already and stays
    // where it is. A block taller than the view shows its start.
    const int margin = static_cast<int>(TimelineCanvasLayout::kVerticalMargin);
    // The bottom is made visible first and the top last, so when both cannot fit, the top's scroll
    // is the one that stands.
    scroll_->ensureVisible(0, static_cast<int>(std::ceil(bottom)), 0, margin);
    scroll_->ensureVisible(0, static_cast<int>(std::floor(top)), 0, margin);
}

bool TimelineCanvas::zoom(QEvent* event) {
    if (event->type() != QEvent::NativeGesture && event->type() != QEvent::Wheel) return false;
    const double current = lanes_->input().hourHeight;
    // Zooms, keeping the time under the pointer (when over the lanes) where it is.
    auto apply = [&](double height, QPointF globalPointer) {
        // Same bounds as TimelineCanvasLayout's hour height; a clamped value equal to the current
        // one does nothing, so zooming past a bound makes no call.
        const double clamped = std::clamp(height, 40.0, 1440.0);
        if (clamped == current || !actions_.setHourHeight) return;
        const QPointF inView = scroll_->viewport()->mapFromGlobal(globalPointer);
        // The anchor is set only when the pointer is inside the viewport; otherwise setInput falls
        // back to the viewport's middle.
        if (scroll_->viewport()->rect().contains(inView.toPoint())) zoomAnchor_ = inView.y();
        actions_.setHourHeight(clamped);
        zoomAnchor_.reset();
    };
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
            case Qt::BeginNativeGesture:
                // A new pinch forgets the previous pinch's start height and scale.
                pinchStartHeight_.reset();
                pinchScale_ = 0;
                return true;
            case Qt::ZoomNativeGesture: {
                // The events carry increments; the total scale is 1 plus their sum.
                pinchScale_ += gesture->value();
                // Ignores a net scale under 1% until the pinch has applied once; after that every
                // increment applies.
                if (!pinchStartHeight_ && std::abs(pinchScale_) < 0.01) return true;
                // The start height is fixed at the first applied step, so the scale multiplies the
                // height the pinch began from. Example: from 180 with increments summing to 0.5,
                // the height becomes 1.5 × 180 = 270, not a compounded value.
                const double start = pinchStartHeight_.value_or(current);
                pinchStartHeight_ = start;
                apply((1 + pinchScale_) * start, gesture->globalPosition());
                return true;
            }
            case Qt::EndNativeGesture:
                pinchStartHeight_.reset();
                pinchScale_ = 0;
                return true;
            default:
                return false;
        }
    }
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Without Ctrl the wheel is not claimed and scrolls as usual.
        if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
        // One 120-unit notch multiplies the height by 1.15 (180 becomes 207) and one notch back
        // divides by it; a zero vertical delta is still claimed but changes nothing.
        const double steps = wheel->angleDelta().y() / 120.0;
        if (steps != 0) apply(current * std::pow(1.15, steps), wheel->globalPosition());
        return true;
    }
    return false;
}

bool TimelineCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (zoom(event)) {
        // Accepted, so the event does not go on to the parents and zoom once more.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TimelineCanvas::event(QEvent* event) {
    // Zoom events aimed at the canvas itself, outside the filtered children.
    if (zoom(event)) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace kelto
