#pragma once

#include <QString>
#include <Qt>

#include <string_view>

class QColor;
class QFont;
class QPainter;
class QPointF;
class QRectF;

// Text that painted widgets (charts, tables, the timeline) draw themselves.
namespace kelto::kit {

// Draws `text` with its baseline starting at `origin`, in the direction its own first strong
// letter gives it rather than the widget's: a painted label stands alone where the widget put
// it, so "3:15 PM" reads so in a right-to-left window too, and a Hebrew title reads right to left
// in a left-to-right one.
void drawTextAt(QPainter& painter, const QPointF& origin, const QString& text);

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
