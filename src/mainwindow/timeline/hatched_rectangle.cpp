#include "mainwindow/timeline/hatched_rectangle.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

#include "mainwindow/timeline/timeline_shapes.h"

namespace kelto::HatchedRectangle {
namespace {

constexpr double kSpacing = 8;

// One 8-point square of the hatching in device pixels: the line x + y = 0 (mod 8), rising at
// 45°, drawn with its neighbours so it runs on across the tile's edges.
QImage tile(const QColor& color, double dpr) {
    const int size = std::max(1, static_cast<int>(std::lround(kSpacing * dpr)));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, dpr));
    for (int c = 0; c <= 2 * size; c += size) {
        p.drawLine(QPointF(c - size - 1, size + 1), QPointF(c + 1, -1));
    }
    return image;
}

}  // namespace

void paint(QPainter& painter, const QRectF& rect, const QRectF& exposed, const TimelineStyle& style) {
    const QRectF visible = rect.intersected(exposed);
    if (visible.isEmpty()) return;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QBrush hatching = TimelineShapes::tiledBrush(
        tile(TimelineStyle::faded(style.secondary, 0.18), dpr), dpr, rect.topLeft());
    painter.save();
    painter.setClipRect(visible, Qt::IntersectClip);
    if (rect.height() >= 2 * TimelineShapes::kCornerRadius) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hatching);
        painter.drawRoundedRect(rect, TimelineShapes::kCornerRadius, TimelineShapes::kCornerRadius);
    } else {
        // A gap a few points tall has no room for rounded corners.
        painter.fillRect(visible, hatching);
    }
    painter.restore();
}

}  // namespace kelto::HatchedRectangle
