/*
 * Paints the current-time marker into rect: an 8-point red dot at the leading edge, then a
 * 1.5-point red bar from the dot's right side to rect's right edge. The bar is centred on the
 * dot's middle.
 */
#include "mainwindow/timeline/now_line.h"

#include <QPainter>

namespace kelto::NowLine {

void paint(QPainter& painter, const QRectF& rect, const TimelineStyle& style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.red);
    const double middle = rect.top() + kHeight / 2;
    painter.drawEllipse(QRectF(rect.left(), rect.top(), kHeight, kHeight));
    painter.fillRect(QRectF(rect.left() + kHeight, middle - 0.75, rect.width() - kHeight, 1.5),
                     style.red);
    painter.restore();
}

}  // namespace kelto::NowLine
