#pragma once

#include <QPointer>

#include <optional>
#include <string>

#include "mainwindow/projects/project_pane.h"
#include "mainwindow/projects/projects_screen_model.h"
#include "mainwindow/section_screen.h"

class QAction;
class QMessageBox;
class QSplitter;
class QStackedWidget;

namespace kelto {

class ProjectEditorSheet;
class ProjectListView;
class RuleOrderSheet;
namespace kit {
class ContentUnavailable;
}

// The Projects section: the project list beside the selected project's detail, the "New
// Project" toolbar action (Ctrl+Shift+N), the editor sheet, the delete confirmation and the
// error alert. Renders the model's State and hands user actions back.
class ProjectsScreen : public SectionScreen {
    Q_OBJECT
public:
    // The workspace (may be null) is handed to the detail pane; it outlives the screen.
    ProjectsScreen(AppDatabase& database, PastActivityUpdates& pastActivity,
                   kit::Environment environment, const PeriodSelection& selection,
                   platform::Workspace* workspace = nullptr, QWidget* parent = nullptr);
    ~ProjectsScreen() override;

    // How the main window builds the section: the screen, with "New Project" in the toolbar.
    static SectionScreenFactory factory();

    void setSelection(const PeriodSelection& selection) override { model_.setSelection(selection); }
    // What builds the detail of the selected project; none leaves the detail column empty.
    void setPaneFactory(ProjectPaneFactory factory);

    ProjectsScreenModel& model() { return model_; }
    QAction* newProjectAction() const { return newProject_; }
    // Opens the rule order sheet over the screen.
    QAction* ruleOrderAction() const { return ruleOrder_; }
    RuleOrderSheet* ruleOrderSheet() const;
    ProjectListView* list() const { return list_; }
    ProjectEditorSheet* editorSheet() const;
    // The pane of the selected project; null while the placeholder shows.
    ProjectPane* pane() const { return pane_; }
    kit::ContentUnavailable* placeholder() const { return placeholder_; }

private:
    void render();
    void renderDetail();
    void presentSheets();
    ProjectPaneInputs paneInputs(const Project& project);

    ProjectsScreenModel model_;
    platform::Workspace* workspace_;
    ProjectListView* list_;
    QSplitter* split_;
    QStackedWidget* detail_;
    kit::ContentUnavailable* placeholder_;
    void openRuleOrder();

    QAction* newProject_;
    QAction* ruleOrder_;
    QPointer<RuleOrderSheet> ruleOrderSheet_;
    ProjectPaneFactory paneFactory_;
    QPointer<ProjectPane> pane_;
    std::string paneProjectID_;
    QPointer<ProjectEditorSheet> sheet_;
    std::string sheetIdentity_;
    QPointer<QMessageBox> confirmation_;
    QPointer<QMessageBox> alert_;
};

}  // namespace kelto
