#pragma once

#include <QWidget>

#include <optional>

#include "mainwindow/timeline/timeline_lanes.h"

class QFrame;
class QScrollArea;
class QTimer;

namespace kelto {

class AllDayStripWidget;
class TimelineColumnHeader;

// The day's drawing area: the all-day strip and the column headings, which never scroll away,
// above the scrolling lanes. Zooms by pinching or Ctrl+wheel anywhere on it; keeps no data but
// the hour height a pinch started from.
class TimelineCanvas : public QWidget {
    Q_OBJECT
public:
    // Low enough for a small window, high enough that the axis always shows two times whole.
    static constexpr double kMinimumViewportHeight = 220;

    struct Actions : TimelineLanes::Actions {
        std::function<void(double hourHeight)> setHourHeight;
    };

    // The environment's clock places the now marker and the visible range, its calendar the
    // hours; both are read again once a minute.
    explicit TimelineCanvas(kit::Environment environment = {}, QWidget* parent = nullptr);

    void setActions(Actions actions);
    void setInput(TimelineCanvasInput input);
    TimelineLanes* lanes() const { return lanes_; }
    // What the minute's tick does: lays the lanes out at the environment's time and calendar
    // again and announces it.
    void followClock();
    QScrollArea* scrollArea() const { return scroll_; }

    // Zoom events from anywhere on the canvas; true when the event zoomed.
    bool zoom(QEvent* event);

    // Room for the lanes' minimum width beside the scroll bar, which a scroll area does not ask
    // for by itself.
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

signals:
    // A minute passed and the lanes were laid out again.
    void minutePassed();

private:
    void placeInitialScroll();
    // Scrolls the lanes between these heights into view.
    void reveal(double top, double bottom);
    void fitScrollRange();

    Actions actions_;
    AllDayStripWidget* allDay_;
    QFrame* allDayDivider_;
    TimelineColumnHeader* header_;
    QFrame* headerDivider_;
    QScrollArea* scroll_;
    TimelineLanes* lanes_;
    QTimer* tick_;
    // Where in the viewport a zoom keeps its time: the pointer while a wheel zooms, else the
    // middle.
    std::optional<double> zoomAnchor_;
    std::optional<double> pinchStartHeight_;
    double pinchScale_ = 0;
    bool scrollPlaced_ = false;
};

}  // namespace kelto
