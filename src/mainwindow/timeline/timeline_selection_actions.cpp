/*
 * Builds the "Assign to Project" and "Delete…" entries for a list of segment ids and forwards the
 * user's choice to the handlers given at construction. The offered projects come from the last
 * setProjectChoices(), read each time a menu is filled.
 */
#include "mainwindow/timeline/timeline_selection_actions.h"

#include <QAction>
#include <QMenu>

#include "mainwindow/timeline/project_menu_items.h"
#include "shell/kit/localization.h"

namespace kelto {

TimelineSelectionActions::TimelineSelectionActions(Handlers handlers, QObject* parent)
    : QObject(parent), handlers_(std::move(handlers)) {}

QString TimelineSelectionActions::assignTitle() { return kit::L("Assign to Project"); }

QString TimelineSelectionActions::deleteTitle() { return kit::L("Delete\u2026"); }

void TimelineSelectionActions::addTo(QMenu& menu, const std::vector<std::string>& ids) const {
    fillAssignMenu(*menu.addMenu(assignTitle()), ids);
    menu.addSeparator();
    // The ids are captured by value and the menu is the connection's context, so the slot is tied
    // to the menu it belongs to.
    connect(menu.addAction(deleteTitle()), &QAction::triggered, &menu, [this, ids] { remove(ids); });
}

void TimelineSelectionActions::fillAssignMenu(QMenu& menu, const std::vector<std::string>& ids) const {
    ProjectMenuItems::fill(menu, choices_, [this, ids](const std::optional<std::string>& projectID) {
        // A missing handler makes the choice do nothing.
        if (handlers_.assign) handlers_.assign(ids, projectID);
    });
}

void TimelineSelectionActions::remove(const std::vector<std::string>& ids) const {
    if (handlers_.remove) handlers_.remove(ids);
}

}  // namespace kelto
