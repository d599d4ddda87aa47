/*
 * Clicks the focused widget on Return or Enter when that widget is an enabled button and, if a
 * focus ring is given, the one the ring surrounds.
 */
#include "shell/kit/enter_presses.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include "shell/kit/focus_ring.h"

namespace kelto::kit {

bool enterPressesFocusedButton(QWidget* within, QKeyEvent* event, const FocusRing* shown) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, which is masked off; any other modifier, such as Shift,
    // leaves the key to others.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QAbstractButton*>(within->focusWidget());
    if (!button || !button->isEnabled() || (shown && shown->target() != button)) return false;
    // An auto-repeated press is still accepted but does not click, so holding the key clicks only
    // once.
    if (!event->isAutoRepeat()) button->click();
    event->accept();
    return true;
}

}  // namespace kelto::kit
