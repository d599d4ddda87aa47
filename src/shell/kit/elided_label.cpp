/*
 * Keeps the whole one-line text in full_ and shows in the QLabel only the part that fits the
 * contents width. elide() recomputes that part on resize, on font change and on a new text. A text
 * set while the label is hidden is only marked pending and is elided at the next show. The size
 * hints measure the capped text but never ask for more than 600 points of width, and the minimum
 * width is zero, so a layout can shrink the label freely.
 */
#include "shell/kit/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>

#include <algorithm>

#include "shell/kit/plain_text.h"

namespace kelto::kit {
namespace {

// Measuring a huge text costs more than a screen can show: the width asked for stops here.
constexpr qsizetype kMeasuredLimit = 2000;
// Long outside text must not widen a popover or a pane.
constexpr int kWidestHint = 600;

}  // namespace

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    QString flat = text;
    // Both kinds of line break become spaces before the comparison, so "a\nb" after "a b" counts
    // as the same text and does nothing.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (flat == full_) return;
    full_ = std::move(flat);
    setAccessibleName(cappedText(full_, kMeasuredLimit));
    elideWhenShown();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const int width =
        std::min(metrics.horizontalAdvance(cappedText(full_, kMeasuredLimit)), kWidestHint);
    return {width + contentsMargins().left() + contentsMargins().right(),
            QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) elideWhenShown();
}

void ElidedLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    if (elidePending_) elide();
}

void ElidedLabel::elideWhenShown() {
    if (isVisible()) {
        elide();
    } else {
        elidePending_ = true;
    }
}

void ElidedLabel::elide() {
    elidePending_ = false;
    // A negative contents width, possible before layout or with wide margins, is clamped to 0 so
    // elidedText never gets a negative room.
    const int room = std::max(0, contentsRect().width());
    const QString shown =
        QFontMetrics(font()).elidedText(cappedText(full_, kMeasuredLimit), mode_, room);
    // Set only on change, so a resize that leaves the same cut does not make QLabel lay out and
    // repaint again.
    if (shown != text()) QLabel::setText(shown);
    // Compared with full_ rather than with the capped text, so a text longer than the cap always
    // keeps its tooltip.
    setPlainToolTip(this, shown == full_ ? QString() : full_);
}

}  // namespace kelto::kit
