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
    struct Actions : TimelineLanes::Actions {
        std::function<void(double hourHeight)> setHourHeight;
    };

    explicit TimelineCanvas(QWidget* parent = nullptr);

    void setActions(Actions actions);
    void setInput(TimelineCanvasInput input, std::vector<IndentedProject> projectChoices);
    void setCalendar(const Calendar& calendar) { lanes_->setCalendar(calendar); }
    // The clock of the now marker and the visible range (the system clock by default).
    void setClock(std::function<Date()> now);
    TimelineLanes* lanes() const { return lanes_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // Zoom events from anywhere on the canvas; true when the event zoomed.
    bool zoom(QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeInitialScroll();

    Actions actions_;
    AllDayStripWidget* allDay_;
    QFrame* allDayDivider_;
    TimelineColumnHeader* header_;
    QFrame* headerDivider_;
    QScrollArea* scroll_;
    TimelineLanes* lanes_;
    QTimer* tick_;
    std::function<Date()> now_ = currentDate;
    std::optional<double> pinchStartHeight_;
    double pinchScale_ = 0;
    bool scrollPlaced_ = false;
};

}  // namespace kelto
