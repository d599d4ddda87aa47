#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "mainwindow/timeline/timeline_canvas_layout.h"
#include "mainwindow/timeline/timeline_column.h"

namespace kelto {

// The headings of the app columns (icon, name, total) and of the calendar lane, above the
// scrolling lanes of the by-app grouping.
class TimelineColumnHeader : public QWidget {
    Q_OBJECT
public:
    explicit TimelineColumnHeader(QWidget* parent = nullptr);
    void setColumns(std::vector<TimelineColumn> columns, bool showsCalendar);
    // The width of the hour axis below, which the headings start after.
    void setAxisWidth(double width);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Heading {
        std::optional<std::string> appID;
        QString title;
        QString total;
    };
    std::vector<Heading> headings_;
    bool showsCalendar_ = false;
    double axisWidth_ = TimelineCanvasLayout::kAxisWidth;
};

}  // namespace kelto
