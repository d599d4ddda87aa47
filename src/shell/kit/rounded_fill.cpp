#include "shell/kit/rounded_fill.h"

#include <QPainter>
#include <QPaintDevice>
#include <QPixmap>
#include <QPixmapCache>

namespace kelto::kit {

void paintRoundedFill(QPainter& painter, const QRect& rect, const QColor& colour, double radius) {
    if (rect.isEmpty()) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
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
        onto.setRenderHint(QPainter::Antialiasing);
        onto.setPen(Qt::NoPen);
        onto.setBrush(colour);
        onto.drawRoundedRect(QRectF(0, 0, rect.width(), rect.height()), radius, radius);
        onto.end();
        QPixmapCache::insert(key, shape);
    }
    painter.drawPixmap(rect.topLeft(), shape);
}

}  // namespace kelto::kit
