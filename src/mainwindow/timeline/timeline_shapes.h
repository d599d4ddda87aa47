#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

// The rounded body with a leading accent bar that blocks and calendar events share.
namespace kelto::TimelineShapes {

constexpr double kCornerRadius = 4;
constexpr double kAccentWidth = 3;

void paintTintedBody(QPainter& painter, const QRectF& rect, const QColor& tint,
                     double bodyOpacity);

// A brush repeating a tile made in device pixels (`dpr` of them per point), its first tile at
// `origin`. A pattern filled this way is one pass of the rasteriser, however many strokes it
// shows.
QBrush tiledBrush(const QImage& tile, double dpr, QPointF origin);

}  // namespace kelto::TimelineShapes
