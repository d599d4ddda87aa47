#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "projects/project_queries.h"

class QMenu;

namespace kelto {

// "Assign to Project" and "Delete…" for a set of segments: the one place the Timeline screen
// makes them, for the canvas's block menu and the inspector's buttons alike.
class TimelineSelectionActions : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const std::vector<std::string>& ids,
                           const std::optional<std::string>& projectID)>
            assign;
        // Asks before deleting.
        std::function<void(const std::vector<std::string>& ids)> remove;
    };

    explicit TimelineSelectionActions(Handlers handlers, QObject* parent = nullptr);

    // The projects offered, indented by depth; the screen keeps them current.
    void setProjectChoices(std::vector<IndentedProject> choices) { choices_ = std::move(choices); }

    static QString assignTitle();
    static QString deleteTitle();

    // A block's menu: "Assign to Project" with the choices, a divider, "Delete…".
    void addTo(QMenu& menu, const std::vector<std::string>& ids) const;
    // The choices of "Assign to Project", each assigning `ids`.
    void fillAssignMenu(QMenu& menu, const std::vector<std::string>& ids) const;
    void remove(const std::vector<std::string>& ids) const;

private:
    Handlers handlers_;
    std::vector<IndentedProject> choices_;
};

}  // namespace kelto
