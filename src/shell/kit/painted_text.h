#pragma once

#include <QString>
#include <Qt>

#include <string_view>

class QColor;
class QFont;
class QPainter;
class QRectF;

// Text that painted widgets (charts, tables, the timeline) draw themselves.
namespace kelto::kit {

// Draws one line of text in a box, vertically centred, cut to the box's width the given way.
// Drawing at a point is many times cheaper than laying text out in a rectangle, and a busy
// chart or day has hundreds of labels on screen.
void drawTextLine(QPainter& painter, const QFont& font, const QColor& color, const QRectF& box,
                  const QString& text, Qt::TextElideMode elide,
                  Qt::Alignment horizontal = Qt::AlignLeft);

// Outside text on one line: line breaks and tabs become spaces, and a text longer than any line
// could show is cut before it is measured.
QString oneLine(std::string_view text);
QString oneLine(const QString& text);

}  // namespace kelto::kit
