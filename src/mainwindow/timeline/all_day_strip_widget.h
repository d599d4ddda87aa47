#pragma once

#include <QWidget>

#include <vector>

#include "core/calendar_event.h"

namespace kelto {

// The all-day strip above the timeline; a sideways wheel scrolls its chips.
class AllDayStripWidget : public QWidget {
    Q_OBJECT
public:
    explicit AllDayStripWidget(QWidget* parent = nullptr);
    void setEvents(std::vector<CalendarEvent> events);
    // The width of the hour axis below, which the caption's column keeps.
    void setAxisWidth(double width);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::vector<CalendarEvent> events_;
    double scroll_ = 0;
    double axisWidth_ = 0;
};

}  // namespace kelto
