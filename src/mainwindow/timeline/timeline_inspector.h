#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "mainwindow/timeline/timeline_selection_summary.h"
#include "shell/kit/environment.h"

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kelto::platform {
class Workspace;
}

namespace kelto {

class ContextItemRow;
namespace kit {
class AppIconView;
class ElidedLabel;
class ProjectSwatch;
}  // namespace kit

// The side panel of the timeline: which apps, when, how long and for which project the selected
// segments count, the assign menu and Delete…, and the contexts recorded in them. Renders the
// model's summary and nothing else; its widgets are built once and updated in place, so scroll
// position and focus stay while the selection changes.
class TimelineInspector : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // Fills "Assign to Project" for the selection, each time it opens.
        std::function<void(QMenu& menu)> fillAssignMenu;
        std::function<void()> remove;
        // Opens and reveals the contexts; none: they can only be copied.
        platform::Workspace* workspace = nullptr;
    };

    // The environment's calendar formats the Time row at each render.
    explicit TimelineInspector(kit::Environment environment = {}, QWidget* parent = nullptr);
    void setActions(Actions actions) { actions_ = std::move(actions); }
    void render(const TimelineSelectionSummary& summary);
    // Formats the times again in the environment's calendar (after a zone change).
    void refreshTimes();

    // The texts shown, for tests.
    QString headingText() const;
    QString timeText() const;
    QString projectText() const;
    QScrollArea* scrollArea() const { return scroll_; }
    const std::vector<ContextItemRow*>& contextRows() const { return contextRows_; }

private:
    void renderContexts(const std::vector<ContextItem>& items);

    Actions actions_;
    kit::Environment environment_;
    std::optional<TimelineSelectionSummary> shown_;
    QScrollArea* scroll_;
    QWidget* singleApp_;
    kit::AppIconView* singleIcon_;
    kit::ElidedLabel* singleName_;
    QWidget* manyApps_;
    QWidget* manyIconRow_;
    std::vector<kit::AppIconView*> manyIcons_;
    QLabel* manyText_;
    QLabel* time_;
    QLabel* recorded_;
    QLabel* several_;
    QWidget* project_;
    kit::ProjectSwatch* projectSwatch_;
    kit::ElidedLabel* projectName_;
    QLabel* unassigned_;
    QVBoxLayout* contexts_;
    std::vector<ContextItemRow*> contextRows_;
};

}  // namespace kelto
