#include "mainwindow/timeline/hatched_rectangle.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "mainwindow/timeline/timeline_shapes.h"

namespace kelto::HatchedRectangle {

int paint(QPainter& painter, const QRectF& rect, const QRectF& exposed, const TimelineStyle& style) {
    const QRectF visible = rect.intersected(exposed);
    if (visible.isEmpty()) return 0;
    const double w = rect.width();
    const double h = rect.height();
    // In the rectangle's own coordinates a line runs from (x, h) to (x + h, 0), so at height y
    // it lies at x + h - y. It meets the visible band [y0, y1] inside [0, w] only when
    // y0 - h < x < w - h + y1.
    const double y0 = visible.top() - rect.top();
    const double y1 = visible.bottom() - rect.top();
    const double firstLine = std::max(0.0, std::floor(y0 / 8) - 1);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (h >= 2 * TimelineShapes::kCornerRadius) {
        QPainterPath clip;
        clip.addRoundedRect(rect, TimelineShapes::kCornerRadius, TimelineShapes::kCornerRadius);
        painter.setClipPath(clip, Qt::IntersectClip);
    }
    // A gap a few points tall has no room for rounded corners: a plain clip is far cheaper.
    painter.setClipRect(visible, Qt::IntersectClip);
    painter.setPen(QPen(TimelineStyle::faded(style.secondary, 0.18), 1));
    int count = 0;
    for (double x = -h + firstLine * 8; x < w && x < w - h + y1; x += 8) {
        painter.drawLine(QPointF(rect.left() + x, rect.top() + h),
                         QPointF(rect.left() + x + h, rect.top()));
        ++count;
    }
    painter.restore();
    return count;
}

}  // namespace kelto::HatchedRectangle
