#include "mainwindow/projects/project_detail_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "mainwindow/projects/project_detail_breakdown_view.h"
#include "mainwindow/projects/project_detail_header_view.h"
#include "mainwindow/projects/project_detail_model.h"
#include "mainwindow/projects/project_detail_subprojects_view.h"
#include "mainwindow/projects/project_detail_trend_view.h"

namespace kelto {

ProjectDetailView::ProjectDetailView(AppDatabase& database, Project project,
                                     std::vector<Project> allProjects, PeriodSelection selection,
                                     Actions actions, kit::Environment environment,
                                     platform::Workspace* workspace, QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<ProjectDetailModel>(database, std::move(project),
                                                  std::move(allProjects), selection,
                                                  std::move(environment))),
      actions_(std::move(actions)),
      scroll_(new QScrollArea(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto call = [](const std::function<void()>& action) {
        return [&action] {
            if (action) action();
        };
    };
    header_ = new ProjectDetailHeaderView({call(actions_.onEdit), call(actions_.onAddSubproject),
                                           call(actions_.onToggleArchived), call(actions_.onDelete),
                                           [this](bool on) { model_->setIncludesSubprojects(on); }});
    trend_ = new ProjectDetailTrendView;
    subprojects_ = new ProjectDetailSubprojectsView;
    breakdown_ = new ProjectDetailBreakdownView(workspace);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);
    for (QWidget* section : {static_cast<QWidget*>(header_), static_cast<QWidget*>(trend_),
                             static_cast<QWidget*>(subprojects_),
                             static_cast<QWidget*>(breakdown_)}) {
        column->addWidget(section);
    }
    column->addStretch(1);
    scroll_->setWidget(content);

    connect(model_.get(), &ProjectDetailModel::changed, this, &ProjectDetailView::render);
    render();
}

ProjectDetailView::~ProjectDetailView() = default;

void ProjectDetailView::setProject(Project project, std::vector<Project> allProjects) {
    model_->setProject(std::move(project), std::move(allProjects));
}

void ProjectDetailView::setSelection(const PeriodSelection& selection) {
    model_->setSelection(selection);
}

void ProjectDetailView::render() {
    const auto& state = model_->state();
    header_->render(state);
    trend_->render(state);
    subprojects_->setVisible(state.hasSubprojects);
    subprojects_->render(state);
    breakdown_->render(state);
}

}  // namespace kelto
