#pragma once

#include <memory>

#include "mainwindow/projects/project_pane.h"

class QScrollArea;

namespace kelto {

class ProjectDetailBreakdownView;
class ProjectDetailHeaderView;
class ProjectDetailModel;
class ProjectRulesSection;
class ProjectDetailSubprojectsView;
class ProjectDetailTrendView;

// The right-hand pane of the projects screen for one selected project: header and totals, the
// trend, the sub-projects, where the time went and its rules, stacked in one scrolling column. The screen
// builds one per selected project and hands it newer copies of the project, the project list
// and the window's period as they change.
class ProjectDetailView : public ProjectPane {
    Q_OBJECT
public:
    // `inputs.database` is set and outlives the pane, as does `inputs.workspace` (which opens
    // and reveals contexts; none: they can only be copied).
    explicit ProjectDetailView(const ProjectPaneInputs& inputs, QWidget* parent = nullptr);
    ~ProjectDetailView() override;

    // How the projects screen builds the pane of its selected project.
    static ProjectPaneFactory factory();

    ProjectDetailModel& model() { return *model_; }
    // The screen's newer project, project list, period and actions.
    void setInputs(const ProjectPaneInputs& inputs) override;

    ProjectDetailHeaderView* header() const { return header_; }
    ProjectDetailTrendView* trend() const { return trend_; }
    ProjectDetailSubprojectsView* subprojects() const { return subprojects_; }
    ProjectDetailBreakdownView* breakdown() const { return breakdown_; }
    ProjectRulesSection* rules() const { return rules_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    void render();

    ProjectPaneInputs inputs_;
    std::unique_ptr<ProjectDetailModel> model_;
    QScrollArea* scroll_;
    ProjectDetailHeaderView* header_;
    ProjectDetailTrendView* trend_;
    ProjectDetailSubprojectsView* subprojects_;
    ProjectDetailBreakdownView* breakdown_;
    ProjectRulesSection* rules_;
};

}  // namespace kelto
