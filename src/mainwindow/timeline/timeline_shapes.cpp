#include "mainwindow/timeline/timeline_shapes.h"

#include <QPainter>
#include <QTransform>

#include "mainwindow/timeline/timeline_style.h"

namespace kelto::TimelineShapes {

void paintTintedBody(QPainter& painter, const QRectF& rect, const QColor& tint,
                     double bodyOpacity) {
    const QRectF bar(rect.left(), rect.top(), kAccentWidth, rect.height());
    if (rect.height() < 2 * kCornerRadius) {
        // Too short for the corners to show; a busy day has thousands of these.
        painter.fillRect(rect, TimelineStyle::faded(tint, bodyOpacity));
        painter.fillRect(bar, tint);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TimelineStyle::faded(tint, bodyOpacity));
    painter.drawRoundedRect(rect, kCornerRadius, kCornerRadius);
    // The bar is the body's shape cut at its width: leading corners rounded, trailing square.
    // A rectangular clip keeps this cheap for the thousands of blocks of a busy day.
    painter.setClipRect(bar, Qt::IntersectClip);
    painter.setBrush(tint);
    painter.drawRoundedRect(rect, kCornerRadius, kCornerRadius);
    painter.restore();
}

QBrush tiledBrush(const QImage& tile, double dpr, QPointF origin) {
    QBrush brush(tile);
    QTransform transform;
    transform.translate(origin.x(), origin.y());
    transform.scale(1 / dpr, 1 / dpr);
    brush.setTransform(transform);
    return brush;
}

}  // namespace kelto::TimelineShapes
