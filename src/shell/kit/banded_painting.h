#pragma once

#include <QColor>
#include <QRect>

#include <functional>

class QImage;
class QPainter;

namespace kelto::kit {

// Qt hands a blend of more than about a hundred lines to its thread pool, and waking the pool
// costs far more than blending the few thousand pixels of a control or a card. Tall pictures
// and fills are painted in bands short enough to stay on the painting thread.

// Calls `draw` once per band of `image`'s lines, moved so the band shows its part: the same
// pixels as one call. What the image held is replaced.
void paintInBands(QImage& image, const std::function<void(QPainter&)>& draw);

// Fills `rect` with `colour` band by band.
void fillInBands(QPainter& painter, const QRect& rect, const QColor& colour);

}  // namespace kelto::kit
