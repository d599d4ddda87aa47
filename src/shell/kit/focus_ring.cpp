/*
 * Sits in the given window and sees the events of every object through an application-wide filter.
 * It places itself around a widget that gains focus by keyboard. It hides when focus comes by
 * other means, when its target loses focus, or when the target becomes hidden. Moves, resizes,
 * shows and hides of the target, of the ring's parent, or of an ancestor of a shown ring's target
 * make it re-place itself, so it follows scrolled or resized content.
 */
#include "shell/kit/focus_ring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

namespace kelto::kit {
namespace {

// The pen width; together with kGap it makes the ring extend 3 points beyond the target on each
// side.
constexpr int kWidth = 2;
// Between the widget's edge and the ring.
constexpr int kGap = 1;

bool byKeyboard(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

}  // namespace

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Focus events reach the application's filter before the widget: every widget of the window
    // is seen, also those made later.
    qApp->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Ignores the ring itself and widgets of other windows; the filter never consumes an event,
    // since it always returns false.
    if (!widget || widget == this || widget->window() != parentWidget()->window()) return false;
    switch (event->type()) {
        case QEvent::FocusIn:
            // Focus given by mouse or by code hides the ring, so it shows only while the user
            // moves by keys.
            if (byKeyboard(static_cast<QFocusEvent*>(event)->reason())) {
                follow(widget);
            } else {
                hide();
            }
            break;
        case QEvent::FocusOut:
            if (widget == target_) hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
        case QEvent::Show:
            // An ancestor moves the target with it: a scrolled page, a resized pane.
            if (widget == target_ || widget == parentWidget() ||
                (target_ && isVisible() && widget->isAncestorOf(target_))) {
                // A hidden target hides the ring; otherwise the ring is re-placed only if it is
                // already shown, and a hidden ring stays hidden.
                if (target_ && !target_->isVisible()) hide();
                else if (isVisible()) place();
            }
            break;
        default: break;
    }
    return false;
}

void FocusRing::follow(QWidget* widget) {
    target_ = widget;
    place();
    show();
    // Raised so it paints above sibling widgets, including those added after it.
    raise();
}

void FocusRing::place() {
    if (!target_) return;
    const QPoint topLeft = target_->mapTo(parentWidget(), QPoint(0, 0));
    const int margin = kWidth + kGap;
    // Example: a 100×30 target at (10,20) gives a ring geometry of 106×36 at (7,17).
    setGeometry(QRect(topLeft, target_->size()).adjusted(-margin, -margin, margin, margin));
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), kWidth);
    painter.setPen(pen);
    // Inset by half the pen width so the 2-point stroke lies wholly inside the widget and is not
    // clipped.
    const qreal inset = kWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
}

}  // namespace kelto::kit
