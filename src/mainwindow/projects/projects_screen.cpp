/*
 * Lays out the Projects section as a splitter with the project list on the left and a stacked
 * detail column on the right, and provides the "New Project" and "Rule Order" actions. Every
 * changed signal from ProjectsScreenModel runs render, which redraws the list, updates or replaces
 * the detail pane and opens or closes the editor sheet, delete confirmation and error alert to
 * match the model's state. User actions from the list, the pane and the dialogs go back to the
 * model as calls. The screen itself keeps only widget pointers and the identity of what each one
 * shows.
 */
#include "mainwindow/projects/projects_screen.h"

#include "mainwindow/projects/project_detail_view.h"

#include <QAction>
#include <QKeySequence>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "mainwindow/projects/project_editor_sheet.h"
#include "mainwindow/projects/project_list_view.h"
#include "mainwindow/projects/rule_order_sheet.h"
#include "mainwindow/toolbar_slot.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/shortcut_text.h"
#include "shell/kit/symbols.h"

namespace kelto {

ProjectsScreen::ProjectsScreen(AppDatabase& database, PastActivityUpdates& pastActivity,
                               kit::Environment environment, const PeriodSelection& selection,
                               platform::Workspace* workspace, QWidget* parent)
    : SectionScreen(parent),
      model_(database, pastActivity, std::move(environment)),
      workspace_(workspace),
      list_(new ProjectListView(
          {.select = [this](const std::optional<std::string>& id) { model_.select(id); },
           .accept = [this](const ProjectSuggestion& s) { model_.accept(s); },
           .dismiss = [this](const ProjectSuggestion& s) { model_.dismiss(s); }})),
      split_(new QSplitter(Qt::Horizontal)),
      detail_(new QStackedWidget),
      placeholder_(new kit::ContentUnavailable(
          kit::L("Select a Project"), "folder",
          kit::L("Projects group your activity. Rules decide which activity belongs to each "
                 "project."))),
      newProject_(new QAction(kit::symbolIcon("plus"), kit::L("New Project"), this)),
      ruleOrder_(new QAction(kit::symbolIcon("list.number"), kit::L("Rule Order"), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    list_->setMinimumWidth(240);
    list_->setMaximumWidth(400);
    detail_->setMinimumWidth(420);
    detail_->addWidget(placeholder_);
    split_->addWidget(list_);
    split_->addWidget(detail_);
    // The list keeps its width between 240 and 400 pixels; any extra width goes to the detail,
    // which starts at 810 against the list's 290.
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setChildrenCollapsible(false);
    split_->setSizes({290, 810});
    column->addWidget(split_);

    newProject_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    // The action is added to the screen below, so the shortcut works while the screen's window is
    // active, not only when the list has focus.
    newProject_->setShortcutContext(Qt::WindowShortcut);
    newProject_->setToolTip(
        kit::helpWithShortcut(kit::L("New project (\u21E7\u2318N)"), newProject_->shortcut()));
    connect(newProject_, &QAction::triggered, this,
            [this] { model_.openEditor(NewProjectRequest{}); });
    addAction(newProject_);
    ruleOrder_->setToolTip(kit::L("Change the order rules are checked in"));
    connect(ruleOrder_, &QAction::triggered, this, &ProjectsScreen::openRuleOrder);

    // setSelection publishes its first state through this connection; render then runs directly as
    // well, so the screen is drawn once even if no change signal came.
    connect(&model_, &ProjectsScreenModel::changed, this, [this] { render(); });
    model_.setSelection(selection);
    render();
}

ProjectsScreen::~ProjectsScreen() {
    // Child widgets are otherwise deleted by the QWidget base after model_ has already been
    // destroyed. These three dialogs are cut loose and deleted here first, so no signal they send
    // on the way out reaches a lambda that uses model_.
    for (QWidget* w : {static_cast<QWidget*>(confirmation_), static_cast<QWidget*>(alert_),
                       static_cast<QWidget*>(sheet_)}) {
        if (w) {
            w->disconnect();
            delete w;
        }
    }
}

SectionScreenFactory ProjectsScreen::factory() {
    return [](const SectionInputs& in, QWidget* parent) -> SectionScreen* {
        auto* screen = new ProjectsScreen(in.database, in.pastActivity, in.environment,
                                          in.selection, &in.workspace, parent);
        screen->setPaneFactory(ProjectDetailView::factory());
        // The rule order action goes into the toolbar before "New Project", so it appears first.
        in.toolbar.addAction(screen->ruleOrderAction());
        in.toolbar.addAction(screen->newProjectAction());
        return screen;
    };
}

ProjectEditorSheet* ProjectsScreen::editorSheet() const { return sheet_; }

void ProjectsScreen::setPaneFactory(ProjectPaneFactory factory) {
    paneFactory_ = std::move(factory);
    // Dropping the pane and its id makes renderDetail build a new pane with the new factory
    // instead of updating the old one.
    delete pane_;
    paneProjectID_.clear();
    renderDetail();
}

void ProjectsScreen::render() {
    list_->render(model_.state());
    renderDetail();
    presentSheets();
}

ProjectPaneInputs ProjectsScreen::paneInputs(const Project& project) {
    const auto& s = model_.state();
    ProjectPaneInputs in;
    in.database = &model_.database();
    in.environment = model_.environment();
    in.workspace = workspace_;
    in.project = project;
    in.allProjects = s.data.projects;
    in.selection = s.selection;
    // The shown project is the selected one; each callback acts on it as it is now.
    in.onEdit = [this] {
        if (auto p = model_.state().selectedProject) model_.openEditor(EditProjectRequest{*p});
    };
    in.onAddSubproject = [this] {
        if (auto p = model_.state().selectedProject) model_.openEditor(NewProjectRequest{p->id});
    };
    in.onToggleArchived = [this] {
        if (auto p = model_.state().selectedProject) model_.toggleArchived(*p);
    };
    in.onDelete = [this] {
        if (auto p = model_.state().selectedProject) model_.requestDelete(*p);
    };
    // Errors from the pane become the model's errorMessage, which presentSheets shows as the
    // alert.
    in.onError = [this](const std::string& text) { model_.showError(text); };
    in.pastActivity = &model_.pastActivity();
    // The screen outlives the pane, so re-apply failures reported to it still reach the model
    // after the pane is deleted.
    in.owner = this;
    return in;
}

void ProjectsScreen::renderDetail() {
    const auto& project = model_.state().selectedProject;
    if (!project || !paneFactory_) {
        delete pane_;
        paneProjectID_.clear();
        detail_->setCurrentWidget(placeholder_);
        // Without a detail, a selected project shows an empty column, not the prompt.
        placeholder_->setVisible(!project);
        return;
    }
    // The same project keeps its pane and only gets fresh inputs, so the pane's own state survives
    // a re-render. Example: selecting B while A's pane shows deletes A's pane and builds one for
    // B.
    if (pane_ && paneProjectID_ == project->id) {
        pane_->setInputs(paneInputs(*project));
    } else {
        delete pane_;
        pane_ = paneFactory_(paneInputs(*project), detail_);
        paneProjectID_ = project->id;
        detail_->addWidget(pane_);
    }
    detail_->setCurrentWidget(pane_);
}

void ProjectsScreen::presentSheets() {
    const auto& s = model_.state();
    if (s.editor && s.editorSetup) {
        const std::string id = identity(*s.editor);
        // A different request replaces the sheet. The old sheet is disconnected first so its
        // finished signal cannot call closeEditor and clear the request that is just being opened.
        if (sheet_ && sheetIdentity_ != id) {
            sheet_->disconnect(this);
            sheet_->close();
            sheet_->deleteLater();
        }
        // The same request keeps its open sheet and only gets the new setup, such as after a
        // reload of the projects.
        if (sheet_ && sheetIdentity_ == id) {
            sheet_->setSetup(*s.editorSetup);
        } else {
            const EditorRequest request = *s.editor;
            sheet_ = new ProjectEditorSheet(
                *s.editorSetup,
                [this, request](const ProjectDraft& draft) { model_.saveEditor(request, draft); },
                this);
            sheet_->setAttribute(Qt::WA_DeleteOnClose);
            sheetIdentity_ = id;
            // However the sheet is closed, the model's editor request is cleared, and the next
            // render then finds no editor.
            connect(sheet_, &QDialog::finished, this, [this] { model_.closeEditor(); });
            sheet_->open();
        }
    } else if (sheet_) {
        // The model no longer has an editor; disconnecting first keeps this close from calling
        // closeEditor a second time.
        sheet_->disconnect(this);
        sheet_->close();
    }

    // Opened once per request: while confirmation_ still points to a dialog, later renders do not
    // open another. The name is isolated as outside text and kept within kJoinedFieldLimit.
    if (s.projectToDelete && !confirmation_) {
        const QString name = kit::isolated(s.projectToDelete->name, kit::kJoinedFieldLimit);
        confirmation_ = kit::DialogPresenter::confirm(
            this,
            {kit::L("Delete \u201C%@\u201D?", name),
             kit::L("Its sub-projects and rules are deleted too. Activity assigned to them "
                    "becomes unassigned, unless another rule matches it. Consider archiving "
                    "instead to keep its history."),
             kit::L("Delete Project"), true},
            [this] { model_.confirmDelete(); }, [this] { model_.cancelDelete(); });
    }
    // Like the confirmation, one alert per error; dismissing it clears errorMessage.
    if (s.errorMessage && !alert_) {
        alert_ = kit::DialogPresenter::alert(this, kit::L("Something Went Wrong"),
                                             kit::qtext(*s.errorMessage),
                                             [this] { model_.dismissError(); });
    }
}

RuleOrderSheet* ProjectsScreen::ruleOrderSheet() const {
    return ruleOrderSheet_;
}

void ProjectsScreen::openRuleOrder() {
    // Only one rule order sheet at a time: another trigger brings the open one to the front. The
    // QPointer becomes null once the sheet deletes itself on close, so the next trigger builds a
    // new one.
    if (ruleOrderSheet_) {
        ruleOrderSheet_->raise();
        return;
    }
    ruleOrderSheet_ = new RuleOrderSheet(model_.database(), model_.environment(), this);
    ruleOrderSheet_->setAttribute(Qt::WA_DeleteOnClose);
    ruleOrderSheet_->open();
}

}  // namespace kelto
