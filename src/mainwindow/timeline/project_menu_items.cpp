/*
 * Fills a menu with project choices. Each project is an action indented by its depth that carries
 * its id as data and calls onAssign with that id. A separator and an action that calls onAssign
 * with no id follow. title gives the same indent as a plain string.
 */
#include "mainwindow/timeline/project_menu_items.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

#include "shell/kit/bidi_isolate.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"

namespace kelto::ProjectMenuItems {

std::string title(const IndentedProject& choice) {
    // A negative depth counts as 0.
    return std::string(static_cast<std::size_t>(std::max(choice.depth, 0)) * 4, ' ') +
           choice.project.name;
}

void fill(QMenu& menu, const std::vector<IndentedProject>& choices, OnAssign onAssign) {
    if (choices.empty()) menu.addAction(kit::L("No projects yet"))->setEnabled(false);
    for (const auto& choice : choices) {
        // The indent is ours, the name outside text.
        const QString indent(4 * std::max(choice.depth, 0), QLatin1Char(' '));
        QAction* action = menu.addAction(
            indent + kit::mnemonicSafe(kit::isolated(choice.project.name, kit::kJoinedFieldLimit)));
        action->setData(kit::qtext(choice.project.id));
        // The menu is the context object, so the connection ends with the menu. The id is copied
        // into the lambda.
        QObject::connect(action, &QAction::triggered, &menu,
                         [onAssign, id = choice.project.id] { onAssign(id); });
    }
    menu.addSeparator();
    QObject::connect(menu.addAction(kit::L("Let Rules Decide")), &QAction::triggered, &menu,
                     [onAssign] { onAssign(std::nullopt); });
}

}  // namespace kelto::ProjectMenuItems
