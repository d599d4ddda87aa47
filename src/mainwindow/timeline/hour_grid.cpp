#include "mainwindow/timeline/hour_grid.h"

#include <QPainter>

#include <cmath>

namespace kelto::HourGrid {

Lines lines(DateInterval range, double hourHeight) {
    Lines out;
    const double wholeHours = std::floor(range.duration() / 3600);
    if (!std::isfinite(wholeHours) || wholeHours < 0) return out;
    for (int i = 0; i <= wholeHours; ++i) {
        out.hours.push_back(i * hourHeight);
        if (hourHeight >= 100 && i < wholeHours) out.halfHours.push_back(i * hourHeight + hourHeight / 2);
    }
    return out;
}

void paint(QPainter& painter, const QRectF& rect, DateInterval range, double hourHeight,
           const TimelineStyle& style) {
    const Lines grid = lines(range, hourHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(TimelineStyle::faded(style.secondary, 0.25), 0.5));
    for (double y : grid.hours) {
        painter.drawLine(QPointF(rect.left(), rect.top() + y), QPointF(rect.right(), rect.top() + y));
    }
    QPen dashed(TimelineStyle::faded(style.secondary, 0.12), 0.5, Qt::CustomDashLine, Qt::FlatCap,
                Qt::MiterJoin);
    // Dash lengths are in units of the pen width: 3 points on, 3 off.
    dashed.setDashPattern({6, 6});
    dashed.setMiterLimit(10);
    painter.setPen(dashed);
    for (double y : grid.halfHours) {
        painter.drawLine(QPointF(rect.left(), rect.top() + y), QPointF(rect.right(), rect.top() + y));
    }
    painter.restore();
}

}  // namespace kelto::HourGrid
