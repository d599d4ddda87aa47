/*
 * Assembles the project detail pane: a frameless, vertically scrolling column with header, trend,
 * sub-projects, breakdown and rules sections. A ProjectDetailModel, built from the inputs, holds
 * the state. Each of its changed signals re-renders every section from model_->state(). setInputs
 * replaces the stored inputs and passes the new project, project list and selection into the
 * model.
 */
#include "mainwindow/projects/project_detail_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "mainwindow/projects/project_detail_breakdown_view.h"
#include "mainwindow/projects/project_detail_header_view.h"
#include "mainwindow/projects/project_detail_model.h"
#include "mainwindow/projects/project_detail_subprojects_view.h"
#include "mainwindow/projects/project_detail_trend_view.h"
#include "mainwindow/projects/project_rules_section.h"
#include "shell/kit/cached_scroll_bar.h"

namespace kelto {

ProjectDetailView::ProjectDetailView(const ProjectPaneInputs& inputs, QWidget* parent)
    : ProjectPane(parent),
      inputs_(inputs),
      model_(std::make_unique<ProjectDetailModel>(*inputs.database, inputs.project,
                                                  inputs.allProjects, inputs.selection,
                                                  inputs.environment)),
      scroll_(new QScrollArea(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kit::useCachedScrollBars(scroll_);

    // The screen's current actions at each call: setInputs may replace them.
    using Action = std::function<void()> ProjectPaneInputs::*;
    // call turns a pointer to a std::function member of ProjectPaneInputs into a closure. The
    // closure looks the member up in inputs_ when it runs, not when it is built, and does nothing
    // if that action is empty.
    auto call = [this](Action action) {
        return [this, action] {
            if (inputs_.*action) (inputs_.*action)();
        };
    };
    header_ = new ProjectDetailHeaderView(
        {call(&ProjectPaneInputs::onEdit), call(&ProjectPaneInputs::onAddSubproject),
         call(&ProjectPaneInputs::onToggleArchived), call(&ProjectPaneInputs::onDelete),
         [this](bool on) { model_->setIncludesSubprojects(on); }});
    trend_ = new ProjectDetailTrendView;
    subprojects_ = new ProjectDetailSubprojectsView;
    breakdown_ = new ProjectDetailBreakdownView(inputs.workspace);
    // The screen's own callbacks, not the pane's: a re-apply may end after the pane is gone.
    rules_ = new ProjectRulesSection(*inputs.database, inputs.environment, *inputs.pastActivity,
                                     inputs.onError, inputs.owner);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);
    for (QWidget* section : {static_cast<QWidget*>(header_), static_cast<QWidget*>(trend_),
                             static_cast<QWidget*>(subprojects_),
                             static_cast<QWidget*>(breakdown_), static_cast<QWidget*>(rules_)}) {
        column->addWidget(section);
    }
    // The trailing stretch keeps the sections at the top when the content is shorter than the
    // viewport.
    column->addStretch(1);
    scroll_->setWidget(content);

    connect(model_.get(), &ProjectDetailModel::changed, this, &ProjectDetailView::render);
    // Renders once here, so the sections show the model's starting state without waiting for a
    // changed signal.
    render();
}

ProjectDetailView::~ProjectDetailView() = default;

ProjectPaneFactory ProjectDetailView::factory() {
    return [](const ProjectPaneInputs& inputs, QWidget* parent) -> ProjectPane* {
        return new ProjectDetailView(inputs, parent);
    };
}

void ProjectDetailView::setInputs(const ProjectPaneInputs& inputs) {
    // The stored inputs are replaced first, so the header's actions built through call reach the
    // new callbacks.
    inputs_ = inputs;
    model_->setProject(inputs.project, inputs.allProjects);
    model_->setSelection(inputs.selection);
}

void ProjectDetailView::render() {
    const auto& state = model_->state();
    header_->render(state);
    trend_->render(state);
    // The section is hidden when the project has no sub-projects, but it is still rendered so its
    // rows stay current.
    subprojects_->setVisible(state.hasSubprojects);
    subprojects_->render(state);
    breakdown_->render(state);
    rules_->render({state.project, state.rules, state.conditions, state.appNames});
}

}  // namespace kelto
