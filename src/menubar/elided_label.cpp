/*
 * Keeps the full text apart from the shown text and elides it again to the current width whenever
 * the text or the size changes. The Ignored horizontal policy lets layouts give it any width. The
 * tooltip carries the full text only when eliding shortened it.
 */
#include "menubar/elided_label.h"

#include "shell/kit/plain_text.h"

namespace kelto {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {
    // Plain text format makes outside strings that look like markup show literally.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    // Setting the same text again skips the elide and the re-layout.
    if (text == full_) return;
    full_ = text;
    setAccessibleName(text);
    elide();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    // Long outside text must not widen the popover: the hint stops at a sane width.
    return {std::min(metrics.horizontalAdvance(full_), 600), metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QFontMetrics(font()).height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    const QString shown = fontMetrics().elidedText(full_, mode_, std::max(width(), 0));
    QLabel::setText(shown);
    // When the text fits, the empty tooltip clears any earlier one.
    kit::setPlainToolTip(this, shown == full_ ? QString() : full_);
}

}  // namespace kelto
