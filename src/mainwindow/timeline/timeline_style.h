#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <Qt>

class QPainter;

#include <optional>
#include <string_view>

// Fonts and colours the timeline painters share, taken once per paint from the widget's
// palette and the kit's text styles, so light and dark palettes both read well.
namespace kelto {

struct TimelineStyle {
    QFont caption;
    QFont captionSemibold;
    QFont captionDigits;
    QFont caption2Digits;
    QFont caption2;
    QColor text;
    QColor secondary;
    QColor accent;
    QColor gray;
    QColor red;
    // The faint fill of all-day chips.
    QColor quaternaryFill;

    static TimelineStyle from(const QPalette& palette);

    // `color` with its opacity multiplied by `opacity`.
    static QColor faded(QColor color, double opacity);
};

// Draws one line of text in a box, vertically centred, cut to the box's width the given way.
// Drawing at a point is many times cheaper than laying text out in a rectangle, and a busy day
// has hundreds of labels on screen.
void drawTextLine(QPainter& painter, const QFont& font, const QColor& color, const QRectF& box,
                  const QString& text, Qt::TextElideMode elide,
                  Qt::Alignment horizontal = Qt::AlignLeft);

// Outside text on one line: line breaks and tabs become spaces, and a text longer than any line
// could show is cut before it is measured.
QString oneLine(std::string_view text);

}  // namespace kelto
