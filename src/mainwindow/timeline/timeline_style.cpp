#include "mainwindow/timeline/timeline_style.h"

#include <QFontMetricsF>
#include <QPainter>

#include "shell/kit/colors.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {

TimelineStyle TimelineStyle::from(const QPalette& palette) {
    TimelineStyle s;
    s.caption = kit::font(kit::TextStyle::caption);
    s.captionSemibold = kit::font(kit::TextStyle::caption, kit::Weight::semibold);
    s.captionDigits = kit::monospacedDigits(s.caption);
    s.caption2 = kit::font(kit::TextStyle::caption2);
    s.caption2Digits = kit::monospacedDigits(s.caption2);
    s.text = palette.color(QPalette::WindowText);
    s.secondary = palette.color(QPalette::PlaceholderText);
    s.accent = palette.color(QPalette::Highlight);
    s.gray = kit::namedColor(kit::NamedColor::gray, palette);
    s.red = kit::namedColor(kit::NamedColor::red, palette);
    s.quaternaryFill = faded(s.text, 0.10);
    return s;
}

QColor TimelineStyle::faded(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

void drawTextLine(QPainter& painter, const QFont& font, const QColor& color, const QRectF& box,
                  const QString& text, Qt::TextElideMode elide, Qt::Alignment horizontal) {
    if (box.width() <= 0 || text.isEmpty()) return;
    const QFontMetricsF metrics(font);
    const QString shown = elide == Qt::ElideNone ? text : metrics.elidedText(text, elide, box.width());
    const double width = metrics.horizontalAdvance(shown);
    double x = box.left();
    if (horizontal & Qt::AlignRight) x = box.right() - width;
    if (horizontal & Qt::AlignHCenter) x = box.left() + (box.width() - width) / 2;
    const double baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(x, baseline), shown);
}

QString oneLine(std::string_view text) {
    // No line of the timeline holds more than a few hundred characters; measuring a 10 000
    // character title on every paint would only cost time.
    constexpr std::size_t kLongest = 1000;
    std::size_t size = std::min(text.size(), kLongest);
    // Never cut inside a UTF-8 sequence.
    while (size < text.size() && size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) {
        --size;
    }
    QString line = kit::qtext(text.substr(0, size));
    for (QChar& c : line) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = u' ';
        }
    }
    return line;
}

}  // namespace kelto
