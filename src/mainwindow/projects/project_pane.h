#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/project.h"
#include "reporting/period.h"
#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;
class PastActivityUpdates;
namespace platform {
class Workspace;
}

// What the projects screen hands the detail pane of its selected project.
struct ProjectPaneInputs {
    AppDatabase* database = nullptr;
    kit::Environment environment;
    // Opens and reveals contexts; none where the screen has no workspace.
    platform::Workspace* workspace = nullptr;
    Project project;
    // Every live project, archived ones included, as the screen loaded them.
    std::vector<Project> allProjects;
    PeriodSelection selection;
    // The screen's actions on the shown project.
    std::function<void()> onEdit;
    std::function<void()> onAddSubproject;
    std::function<void()> onToggleArchived;
    std::function<void()> onDelete;
    // Shows an error in the screen's alert.
    std::function<void(const std::string&)> onError;
    // Where re-applying rules runs, shown wherever the user is.
    PastActivityUpdates* pastActivity = nullptr;
    // Outlives the pane (the screen): work that must run to its end after the pane is gone,
    // re-applying rules, reports its failure to it.
    QObject* owner = nullptr;
};

// The right side of the projects screen for one project. The screen builds a new pane when
// another project is selected and hands a pane that stays new inputs (the project edited, the
// projects reloaded, another period) through setInputs.
class ProjectPane : public QWidget {
public:
    using QWidget::QWidget;
    virtual void setInputs(const ProjectPaneInputs& inputs) = 0;
};

using ProjectPaneFactory =
    std::function<ProjectPane*(const ProjectPaneInputs& inputs, QWidget* parent)>;

}  // namespace kelto
