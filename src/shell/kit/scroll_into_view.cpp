/*
 * Walks up from the target to its window, asking each enclosing QScrollArea in turn, innermost
 * first, to bring the target into view.
 */
#include "shell/kit/scroll_into_view.h"

#include <QScrollArea>

namespace kelto::kit {

void scrollIntoView(QWidget* target) {
    if (!target) return;
    for (QWidget* w = target->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* scroller = qobject_cast<QScrollArea*>(w)) scroller->ensureWidgetVisible(target);
    }
}

}  // namespace kelto::kit
