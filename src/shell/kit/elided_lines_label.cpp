/*
 * Wraps a flattened, capped text over at most maxLines_ lines of the contents width and shows them
 * in the QLabel joined by newlines. The static lines() does the breaking with QTextLayout. Both
 * elide() and heightForWidth() use lines(), so the height a layout asks for matches the lines that
 * are drawn. Elision runs again on resize, on font change and on a new text, even while the label
 * is hidden.
 */
#include "shell/kit/elided_lines_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>

#include "shell/kit/capped_text.h"
#include "shell/kit/plain_text.h"

namespace kelto::kit {
namespace {

// Laying out a huge text costs more than a few lines can show.
constexpr qsizetype kLaidOutLimit = 2000;
// Long text must not widen a pane.
constexpr int kWidestHint = 600;

}  // namespace

ElidedLinesLabel::ElidedLinesLabel(int maxLines, QWidget* parent)
    : QLabel(parent), maxLines_(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLinesLabel::setFullText(const QString& text) {
    // The text is capped before it is flattened, so full_, the comparison and the accessible name
    // all hold the capped text.
    QString flat = cappedText(text, kLaidOutLimit);
    flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (flat == full_) return;
    full_ = std::move(flat);
    setAccessibleName(full_);
    elide();
    updateGeometry();
}

ElidedLinesLabel::Lines ElidedLinesLabel::lines(const QString& text, const QFont& font, int width,
                                                int maxLines) {
    Lines out;
    if (text.isEmpty()) return out;
    const QFontMetrics metrics(font);
    // A width of 0 or less becomes 1, so QTextLayout still breaks the text, each line holding as
    // little as wrapping anywhere allows.
    width = std::max(width, 1);
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where it can and inside a word wider than the line otherwise, so no
    // line runs past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Example with maxLines 2: the first line keeps its wrapped slice and the second takes
    // everything from its own start; if that rest is wider than the width it ends in an ellipsis
    // and cut is true.
    while (out.lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        // The text ran out before maxLines lines, so cut stays false.
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (out.lines.size() == maxLines - 1) {
            // The last line takes the rest, cut where the width ends.
            const QString rest = text.mid(line.textStart()).trimmed();
            out.lines << metrics.elidedText(rest, Qt::ElideRight, width);
            // Compared with the trimmed rest, so trailing spaces alone never mark the text as cut.
            out.cut = out.lines.back() != rest;
            break;
        }
        // Trimming drops the space left at a wrap point.
        out.lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

int ElidedLinesLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int room = width - margins.left() - margins.right();
    // An empty text still reserves one line, as minimumSizeHint does.
    const auto count = std::max<qsizetype>(1, lines(full_, font(), room, maxLines_).lines.size());
    // Example: 3 lines at a line spacing of 17 with top and bottom margins of 2 give 55.
    return int(count) * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom();
}

QSize ElidedLinesLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    // The width is the whole text on one line, capped at 600, plus the margins; the height is then
    // whatever heightForWidth gives at that width.
    const int width = std::min(QFontMetrics(font()).horizontalAdvance(full_), kWidestHint) +
                      margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize ElidedLinesLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    return {0, QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom()};
}

void ElidedLinesLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLinesLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        elide();
        // A new font changes both the line breaks and the line height, so the layout is asked for
        // the size again.
        updateGeometry();
    }
}

void ElidedLinesLabel::elide() {
    const Lines shown = lines(full_, font(), contentsRect().width(), maxLines_);
    const QString text = shown.lines.join(QLatin1Char('\n'));
    if (text != QLabel::text()) QLabel::setText(text);
    elided_ = shown.cut;
    setPlainToolTip(this, elided_ ? full_ : QString());
}

}  // namespace kelto::kit
