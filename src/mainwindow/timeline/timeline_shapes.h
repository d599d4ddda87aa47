#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The rounded body with a leading accent bar that blocks and calendar events share.
namespace kelto::TimelineShapes {

constexpr double kCornerRadius = 4;
constexpr double kAccentWidth = 3;

void paintTintedBody(QPainter& painter, const QRectF& rect, const QColor& tint,
                     double bodyOpacity);

}  // namespace kelto::TimelineShapes
