#include "shell/kit/rounded_fill.h"

#include <QPainter>
#include <QPaintDevice>
#include <QPixmap>
#include <QPixmapCache>

namespace kelto::kit {

namespace {

// Larger shapes are drawn each time: kept, a screen's few big sections would push everything
// else out of the cache, and a miss costs more than drawing.
constexpr int kLargestCachedArea = 64 * 1024;

void draw(QPainter& painter, const QRectF& rect, const QColor& colour, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

}  // namespace

void paintRoundedFill(QPainter& painter, const QRect& rect, const QColor& colour, double radius) {
    if (rect.isEmpty()) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (rect.width() * rect.height() * ratio * ratio > kLargestCachedArea) {
        draw(painter, QRectF(rect), colour, radius);
        return;
    }
    const QString key = QStringLiteral("kelto-rounded-fill-%1x%2@%3-%4-%5")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(ratio)
                            .arg(colour.rgba64().toArgb32(), 0, 16)
                            .arg(radius);
    QPixmap shape;
    if (!QPixmapCache::find(key, &shape)) {
        shape = QPixmap(rect.size() * ratio);
        shape.setDevicePixelRatio(ratio);
        shape.fill(Qt::transparent);
        QPainter onto(&shape);
        draw(onto, QRectF(0, 0, rect.width(), rect.height()), colour, radius);
        onto.end();
        QPixmapCache::insert(key, shape);
    }
    painter.drawPixmap(rect.topLeft(), shape);
}

}  // namespace kelto::kit
