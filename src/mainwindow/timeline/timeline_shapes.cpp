#include "mainwindow/timeline/timeline_shapes.h"

#include <QPainter>
#include <QPainterPath>

#include "mainwindow/timeline/timeline_style.h"

namespace kelto::TimelineShapes {

void paintTintedBody(QPainter& painter, const QRectF& rect, const QColor& tint,
                     double bodyOpacity) {
    QPainterPath body;
    body.addRoundedRect(rect, kCornerRadius, kCornerRadius);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillPath(body, TimelineStyle::faded(tint, bodyOpacity));
    // The bar's leading corners follow the body's; its trailing ones stay square.
    painter.setClipPath(body, Qt::IntersectClip);
    painter.fillRect(QRectF(rect.left(), rect.top(), kAccentWidth, rect.height()), tint);
    painter.restore();
}

}  // namespace kelto::TimelineShapes
