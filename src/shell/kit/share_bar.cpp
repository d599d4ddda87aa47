/*
 * Sizes a capsule with shareBarWidth, caps it at the available width, and anchors it at the left
 * edge, or at the right edge right to left. The widget's capsule() and paintShareBar compute the
 * same rectangle, so capsule() reports where paintEvent draws.
 */
#include "shell/kit/share_bar.h"

#include <QPainter>

#include <algorithm>

#include "shell/kit/chart_geometry.h"
#include "shell/kit/colors.h"

namespace kelto::kit {

ShareBar::ShareBar(double fraction, QColor color, QWidget* parent)
    : QWidget(parent), fraction_(fraction), color_(color) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShareBar::setFraction(double fraction) {
    fraction_ = fraction;
    update();
}

void ShareBar::setColor(const QColor& color) {
    color_ = color;
    update();
}

QRectF ShareBar::capsule() const {
    const double length = std::min(double(width()), shareBarWidth(fraction_, width()));
    return QRectF(isRightToLeft() ? width() - length : 0, 0, length, kHeight);
}

void ShareBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintShareBar(painter, QRectF(rect()), fraction_, color_, layoutDirection());
}

void paintShareBar(QPainter& painter, const QRectF& area, double fraction, const QColor& color,
                   Qt::LayoutDirection direction) {
    const double length = std::min(area.width(), shareBarWidth(fraction, area.width()));
    // Right to left, the capsule ends at the area's right edge: an area from 0 to 120 with length
    // 30 starts at 90.
    const double left = direction == Qt::RightToLeft ? area.right() - length : area.left();
    const QRectF r(left, area.top(), length, area.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(color, 0.8));
    // A radius of half the height makes the ends semicircles: an 8-point bar gets 4-point ends.
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.restore();
}

}  // namespace kelto::kit
