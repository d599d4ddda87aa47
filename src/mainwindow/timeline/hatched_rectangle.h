#pragma once

#include <QRectF>

#include "mainwindow/timeline/timeline_style.h"

class QPainter;

// The diagonal hatching of an unrecorded gap.
namespace kelto::HatchedRectangle {

// Lines rising at 45° every 8 points, clipped to the rectangle's rounded shape. Only the part
// inside `exposed` is filled, so a gap many screens tall costs what its visible part does.
void paint(QPainter& painter, const QRectF& rect, const QRectF& exposed, const TimelineStyle& style);

}  // namespace kelto::HatchedRectangle
