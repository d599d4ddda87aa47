/*
 * Fills rounded rectangles by one of three routes. A shape of at most 64 × 1024 device pixels is
 * rasterized once into QPixmapCache and then copied. A larger one, when the painter sits on whole
 * device pixels and the corners fit, is built from four corners cut from a cached square of two
 * corners plus band fills. Anything else is drawn directly with drawRoundedRect.
 */
#include "shell/kit/rounded_fill.h"

#include <QPainter>
#include <QPaintDevice>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

#include "shell/kit/banded_painting.h"

namespace kelto::kit {

namespace {

// Larger shapes are not kept whole: a screen's few big sections would push everything else out
// of the cache. They are drawn from their kept corners and plain rectangles, filled in bands.
constexpr int kLargestCachedArea = 64 * 1024;

void draw(QPainter& painter, const QRectF& rect, const QColor& colour, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

// The key holds every input of the raster: size, ratio, colour and radius. A pixmap evicted from
// the cache is simply drawn again.
QPixmap cachedShape(const QSize& size, const QColor& colour, double radius, qreal ratio) {
    const QString key = QStringLiteral("kelto-rounded-fill-%1x%2@%3-%4-%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(colour.rgba64().toArgb32(), 0, 16)
                            .arg(radius);
    QPixmap shape;
    if (!QPixmapCache::find(key, &shape)) {
        shape = QPixmap(size * ratio);
        shape.setDevicePixelRatio(ratio);
        shape.fill(Qt::transparent);
        QPainter onto(&shape);
        draw(onto, QRectF(QPointF(0, 0), QSizeF(size)), colour, radius);
        onto.end();
        QPixmapCache::insert(key, shape);
    }
    return shape;
}

// Four corners cut from the kept shape of side two corners, the rest plain rectangles: the
// same pixels as the rounded rectangle drawn whole, as the corners' arcs lie within them.
void drawLarge(QPainter& painter, const QRect& rect, const QColor& colour, double radius,
               qreal ratio) {
    const int corner = static_cast<int>(std::ceil(radius));
    if (corner <= 0) {
        fillInBands(painter, rect, colour);
        return;
    }
    const QPixmap round = cachedShape(QSize(2 * corner, 2 * corner), colour, radius, ratio);
    // A corner's side in the pixmap's device pixels: radius 6 at ratio 2 gives corner 6 and a
    // 12-pixel source square.
    const int device = static_cast<int>(corner * ratio);
    // Where the right and bottom corners start: a rect at x 10, width 100, corner 6 has right()
    // 109, so right is 109 + 1 - 6 = 104.
    const int right = rect.right() + 1 - corner;
    const int bottom = rect.bottom() + 1 - corner;
    const auto piece = [&](int x, int y, int sourceX, int sourceY) {
        painter.drawPixmap(QRect(x, y, corner, corner), round,
                           QRect(sourceX * device, sourceY * device, device, device));
    };
    piece(rect.left(), rect.top(), 0, 0);
    piece(right, rect.top(), 1, 0);
    piece(rect.left(), bottom, 0, 1);
    piece(right, bottom, 1, 1);
    const int between = rect.width() - 2 * corner;
    if (between > 0) {
        fillInBands(painter, QRect(rect.left() + corner, rect.top(), between, corner), colour);
        fillInBands(painter, QRect(rect.left() + corner, bottom, between, corner), colour);
    }
    // The middle band spans the full width between the corner rows; the caller admits only radii
    // whose two corners fit in the height.
    fillInBands(painter,
                QRect(rect.left(), rect.top() + corner, rect.width(), rect.height() - 2 * corner),
                colour);
}

}  // namespace

void paintRoundedFill(QPainter& painter, const QRect& rect, const QColor& colour, double radius) {
    if (rect.isEmpty()) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Measured in device pixels: 100 × 100 at ratio 2 is 40,000 and is cached whole; 200 × 200 at
    // ratio 2 is 160,000 and is not.
    if (rect.width() * rect.height() * ratio * ratio <= kLargestCachedArea) {
        painter.drawPixmap(rect.topLeft(), cachedShape(rect.size(), colour, radius, ratio));
        return;
    }
    const QTransform& moved = painter.transform();
    const bool wholePixels = ratio == std::round(ratio) && moved.type() <= QTransform::TxTranslate &&
                             moved.dx() == std::round(moved.dx()) &&
                             moved.dy() == std::round(moved.dy());
    // Cut corners meet the bands only on whole device pixels: an integral ratio and a translation
    // by whole numbers. Otherwise, and when the corners overlap or the radius is negative or NaN,
    // the shape is drawn whole.
    if (!wholePixels || 2 * std::ceil(radius) > std::min(rect.width(), rect.height()) ||
        !(radius >= 0)) {
        draw(painter, QRectF(rect), colour, radius);
        return;
    }
    drawLarge(painter, rect, colour, radius, ratio);
}

}  // namespace kelto::kit
