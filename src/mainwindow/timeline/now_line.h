#pragma once

#include <QRectF>

#include "mainwindow/timeline/timeline_style.h"

class QPainter;

// The current-time marker: a red dot and a red bar; the bar's centre is the current time when
// the canvas puts the top 4 points above it.
namespace kelto::NowLine {

constexpr double kHeight = 8;

void paint(QPainter& painter, const QRectF& rect, const TimelineStyle& style);

}  // namespace kelto::NowLine
