#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/project.h"
#include "reporting/period.h"
#include "shell/kit/environment.h"

class QScrollArea;

namespace kelto {

class AppDatabase;
class ProjectDetailBreakdownView;
class ProjectDetailHeaderView;
class ProjectDetailModel;
class ProjectDetailSubprojectsView;
class ProjectDetailTrendView;
namespace platform {
class Workspace;
}

// The right-hand pane of the projects screen for one selected project: header and totals, the
// trend, the sub-projects and where the time went, stacked in one scrolling column. The screen
// builds one per selected project and hands it newer copies of the project, the project list
// and the window's period as they change.
class ProjectDetailView : public QWidget {
    Q_OBJECT
public:
    // What the pane asks of the projects screen.
    struct Actions {
        std::function<void()> onEdit;
        std::function<void()> onAddSubproject;
        std::function<void()> onToggleArchived;
        std::function<void()> onDelete;
        // Sets (a text) or clears (none) the screen's busy message.
        std::function<void(const std::optional<std::string>&)> onBusy;
        std::function<void(const std::string&)> onError;
    };

    // `allProjects`: every live project, archived ones included. The database and the workspace
    // (which opens and reveals contexts; none: they can only be copied) outlive the pane.
    ProjectDetailView(AppDatabase& database, Project project, std::vector<Project> allProjects,
                      PeriodSelection selection, Actions actions, kit::Environment environment = {},
                      platform::Workspace* workspace = nullptr, QWidget* parent = nullptr);
    ~ProjectDetailView() override;

    ProjectDetailModel& model() { return *model_; }
    void setProject(Project project, std::vector<Project> allProjects);
    void setSelection(const PeriodSelection& selection);

    ProjectDetailHeaderView* header() const { return header_; }
    ProjectDetailTrendView* trend() const { return trend_; }
    ProjectDetailSubprojectsView* subprojects() const { return subprojects_; }
    ProjectDetailBreakdownView* breakdown() const { return breakdown_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    void render();

    std::unique_ptr<ProjectDetailModel> model_;
    Actions actions_;
    QScrollArea* scroll_;
    ProjectDetailHeaderView* header_;
    ProjectDetailTrendView* trend_;
    ProjectDetailSubprojectsView* subprojects_;
    ProjectDetailBreakdownView* breakdown_;
};

}  // namespace kelto
