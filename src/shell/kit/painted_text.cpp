/*
 * Draws single lines of painted text and prepares outside text for them. drawTextLine elides,
 * aligns and vertically centres a line in a box, then passes it to drawTextAt. drawTextAt sets the
 * painter's direction from the text itself for that one draw and then restores it. oneLine caps a
 * text at kLongest and turns line breaks and tabs into spaces.
 */
#include "shell/kit/painted_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

#include "shell/kit/capped_text.h"
#include "shell/kit/qt_text.h"

namespace kelto::kit {
namespace {

// No painted line holds more than a few hundred characters; measuring a 10 000 character
// title on every paint would only cost time.
constexpr std::size_t kLongest = 1000;

QString spaced(QString line) {
    for (QChar& c : line) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = u' ';
        }
    }
    return line;
}

}  // namespace

void drawTextAt(QPainter& painter, const QPointF& origin, const QString& text) {
    const Qt::LayoutDirection widget = painter.layoutDirection();
    painter.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    painter.drawText(origin, text);
    // Restores the widget's direction so later drawing on this painter keeps it.
    painter.setLayoutDirection(widget);
}

void drawTextLine(QPainter& painter, const QFont& font, const QColor& color, const QRectF& box,
                  const QString& text, Qt::TextElideMode elide, Qt::Alignment horizontal) {
    if (box.width() <= 0 || text.isEmpty()) return;
    const QFontMetricsF metrics(font);
    const QString shown = elide == Qt::ElideNone ? text : metrics.elidedText(text, elide, box.width());
    const double width = metrics.horizontalAdvance(shown);
    double x = box.left();
    if (horizontal & Qt::AlignRight) x = box.right() - width;
    // Tested after AlignRight, so centring wins when both flags are set.
    if (horizontal & Qt::AlignHCenter) x = box.left() + (box.width() - width) / 2;
    // Centres the line's height in the box, then drops to the baseline: top 10, height 30, font
    // height 14, ascent 11 gives 10 + 8 + 11 = 29.
    const double baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    painter.setFont(font);
    painter.setPen(color);
    drawTextAt(painter, QPointF(x, baseline), shown);
}

QString oneLine(std::string_view text) {
    std::size_t size = std::min(text.size(), kLongest);
    // Never cut inside a UTF-8 sequence.
    while (size < text.size() && size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) {
        --size;
    }
    return spaced(qtext(text.substr(0, size)));
}

QString oneLine(const QString& text) { return spaced(cappedText(text, qsizetype(kLongest))); }

}  // namespace kelto::kit
