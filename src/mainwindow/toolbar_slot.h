#pragma once

#include <QList>
#include <QPointer>

class QAction;
class QToolBar;
class QWidget;

namespace kelto {

// The place in the main window's toolbar where the shown section's screen puts its own items
// (the Timeline's Inspector toggle), between the period controls and Search. The window
// empties it whenever it discards the screen, so a screen only adds.
class ToolbarSlot {
public:
    // Items go in front of `before`, which must be in `toolbar`.
    ToolbarSlot(QToolBar& toolbar, QAction& before);
    ToolbarSlot(const ToolbarSlot&) = delete;
    ToolbarSlot& operator=(const ToolbarSlot&) = delete;

    // The action keeps its owner (usually the screen); its shortcut works while it is shown.
    void addAction(QAction* action);
    // The toolbar takes the widget and deletes it when the slot is emptied.
    QAction* addWidget(QWidget* widget);
    void addSeparator();

    // Removes every item; items the toolbar owns are deleted.
    void clear();
    bool isEmpty() const;

private:
    QToolBar& toolbar_;
    QAction& before_;
    QList<QPointer<QAction>> items_;
};

}  // namespace kelto
