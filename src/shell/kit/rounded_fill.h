#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace kelto::kit {

// Fills `rect` as a rounded rectangle in `colour`, antialiased. A small shape is kept in the
// pixmap cache by size, colour and radius: the cards of a screen built again are copied rather
// than rasterized again. A large one is drawn from its kept corners and filled in bands.
void paintRoundedFill(QPainter& painter, const QRect& rect, const QColor& colour, double radius);

}  // namespace kelto::kit
