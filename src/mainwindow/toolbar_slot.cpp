/*
 * Keeps a list of the toolbar items it inserts ahead of one fixed action, so they can all be taken
 * out together later. Items are held through QPointer, so actions deleted elsewhere drop out of
 * clear and isEmpty on their own.
 */
#include "mainwindow/toolbar_slot.h"

#include <QAction>
#include <QToolBar>

#include <algorithm>

namespace kelto {

ToolbarSlot::ToolbarSlot(QToolBar& toolbar, QAction& before) : toolbar_(toolbar), before_(before) {}

void ToolbarSlot::addAction(QAction* action) {
    toolbar_.insertAction(&before_, action);
    items_.append(action);
}

QAction* ToolbarSlot::addWidget(QWidget* widget) {
    QAction* action = toolbar_.insertWidget(&before_, widget);
    items_.append(action);
    return action;
}

void ToolbarSlot::addSeparator() { items_.append(toolbar_.insertSeparator(&before_)); }

void ToolbarSlot::clear() {
    for (const QPointer<QAction>& item : std::as_const(items_)) {
        if (!item) continue;
        toolbar_.removeAction(item);
        // Only actions parented to the toolbar, such as the ones the toolbar made for widgets and
        // separators, are deleted; an action from addAction stays with its owner.
        if (item->parent() == &toolbar_) delete item;
    }
    items_.clear();
}

bool ToolbarSlot::isEmpty() const {
    // Items already destroyed count as gone, so a slot whose actions were all deleted elsewhere
    // reads as empty.
    return std::none_of(items_.begin(), items_.end(),
                        [](const QPointer<QAction>& item) { return !item.isNull(); });
}

}  // namespace kelto
