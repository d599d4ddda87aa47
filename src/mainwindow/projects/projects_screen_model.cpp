/*
 * Holds the Projects screen's State and changes it only through publish, which derives the active
 * and archived trees, the selected project and the editor setup before storing the state and
 * emitting changed. data_ observes the database for the current period: each delivered
 * ProjectsData replaces the data in State, and a failed load publishes empty, loaded data. Writes
 * run on the thread pool, plain ones through write with a ProjectStore and those that can reassign
 * past activity through pastActivity_.run; a failure in either becomes errorMessage. Selection,
 * editor and deletion steps only change State.
 */
#include "mainwindow/projects/projects_screen_model.h"

#include <algorithm>

#include "core/log.h"
#include "db/observation.h"
#include "mainwindow/projects/undecided_notice.h"
#include "projects/project_store.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/gui_executor.h"
#include "shell/kit/localization.h"
#include "shell/kit/publish.h"
#include "shell/kit/run_in_background.h"
#include "shell/past_activity_updates.h"
#include "storage/app_database.h"

namespace kelto {

ProjectsScreenModel::ProjectsScreenModel(AppDatabase& database,
                                         PastActivityUpdates& pastActivity,
                                         kit::Environment environment, QObject* parent)
    : QObject(parent),
      database_(database),
      pastActivity_(pastActivity),
      environment_(std::move(environment)),
      data_(
          [this](const PeriodSelection& selection, auto deliver, auto fail) {
              // The days once per start; the suggestions' "now" at each run.
              const DayRange days = selection.dayRange(environment_.calendar());
              // Results come back through kit::guiExecutor(this), so deliver and the publish after
              // it run on this object's thread.
              return std::make_shared<db::Observation>(database_.observe(
                  [days, now = environment_.now](db::Connection& db) {
                      return read(db, days, now());
                  },
                  kit::guiExecutor(this), [deliver](const ProjectsData& data) { deliver(data); },
                  fail));
          },
          [this](ProjectsData data) {
              // Only the data is replaced; selection, editor and pending dialogs survive a reload.
              // publish then resolves the selection against the new data: if the selected project
              // is gone, selectedProject becomes empty while selectedProjectID stays.
              State next = state_;
              next.data = std::move(data);
              publish(std::move(next));
          },
          [this](const std::string& error) {
              // Stays empty until the period changes or the screen opens again.
              log("database")->error("Could not load the projects: {}", error);
              State next = state_;
              next.data = ProjectsData{};
              // Marked loaded although empty, so the failure shows as no projects rather than as a
              // load that never ends.
              next.data.isLoaded = true;
              publish(std::move(next));
          }) {}

ProjectsScreenModel::~ProjectsScreenModel() = default;

// Seconds are summed over the period's days, and suggestions are capped at kSuggestionLimit.
ProjectsData ProjectsScreenModel::read(db::Connection& db, const DayRange& days, Date now) {
    ProjectsData data;
    data.projects = ProjectQueries::liveProjects(db);
    data.seconds = ProjectQueries::seconds(db, days);
    data.suggestions = ProjectSuggestions::suggestions(db, now, kSuggestionLimit);
    data.isLoaded = true;
    return data;
}

void ProjectsScreenModel::setSelection(const PeriodSelection& selection) {
    // The first call always publishes and starts data_, even if the selection equals the default
    // one; later calls with an unchanged selection do nothing, so no reload starts.
    if (started_ && selection == state_.selection) return;
    started_ = true;
    State next = state_;
    next.selection = selection;
    publish(std::move(next));
    data_.restart(selection);
}

void ProjectsScreenModel::select(const std::optional<std::string>& projectID) {
    State next = state_;
    next.selectedProjectID = projectID;
    publish(std::move(next));
}

void ProjectsScreenModel::openEditor(EditorRequest request) {
    State next = state_;
    next.editor = std::move(request);
    publish(std::move(next));
}

void ProjectsScreenModel::closeEditor() {
    State next = state_;
    next.editor.reset();
    publish(std::move(next));
}

void ProjectsScreenModel::saveEditor(const EditorRequest& request, const ProjectDraft& draft) {
    // Only an EditProjectRequest updates an existing project; every other request creates a new
    // one.
    if (const auto* edit = std::get_if<EditProjectRequest>(&request)) {
        update(edit->project, draft);
    } else {
        create(draft);
    }
}

template <class Work, class Done>
void ProjectsScreenModel::write(Work work, Done done, std::string message) {
    // work runs on the pool with its own ProjectStore over the database, and done receives its
    // result. A failure reaches showError through the handler, with message and category passed
    // alongside.
    kit::runInBackground(
        this, environment_.threadPool(),
        [database = &database_, work = std::move(work)]() mutable {
            ProjectStore store(*database);
            return work(store);
        },
        std::move(done),
        {.message = std::move(message),
         .category = "database",
         .handler = [this](const std::string& error) { showError(error); }});
}

void ProjectsScreenModel::create(const ProjectDraft& draft) {
    write(
        [draft](ProjectStore& store) {
            return store.createProject(draft.name, draft.colorHex, draft.icon, draft.parentID);
        },
        [this](Project created) { select(created.id); }, "Could not create a project");
}

void ProjectsScreenModel::update(Project project, const ProjectDraft& draft) {
    // Only the editor's fields are copied onto the project; others, such as archived, keep their
    // values. The unchanged project goes to save as old.
    Project copy = project;
    copy.name = draft.name;
    copy.colorHex = draft.colorHex;
    copy.icon = draft.icon;
    copy.parentID = draft.parentID;
    save(copy, project);
}

void ProjectsScreenModel::toggleArchived(Project project) {
    Project copy = project;
    copy.archived = !copy.archived;
    save(copy, project);
}

void ProjectsScreenModel::save(Project project, Project old) {
    const std::string failed = "Could not save a project";
    // When changesRules finds nothing rule-related in the change, a plain write is enough;
    // otherwise the update runs as a past activity update whose result feeds undecidedNotice.
    if (!ProjectStore::changesRules(old, project)) {
        write([project](ProjectStore& store) { store.updateProject(project); }, [] {}, failed);
        return;
    }
    pastActivity_.run(
        this, environment_.threadPool(),
        [database = &database_, project] {
            return Walked<>{.notice = undecidedNotice(
                                *database, ProjectStore(*database).updateProject(project))};
        },
        [](std::monostate) {},
        {.message = failed,
         .category = "database",
         .handler = [this](const std::string& error) { showError(error); }});
}

void ProjectsScreenModel::requestDelete(Project project) {
    State next = state_;
    next.projectToDelete = project;
    publish(std::move(next));
}

void ProjectsScreenModel::confirmDelete() {
    if (!state_.projectToDelete) return;
    // The project is copied out before cancelDelete clears the pending request, and only then
    // removed.
    const Project project = *state_.projectToDelete;
    cancelDelete();
    remove(project);
}

void ProjectsScreenModel::cancelDelete() {
    State next = state_;
    next.projectToDelete.reset();
    publish(std::move(next));
}

void ProjectsScreenModel::remove(Project project) {
    // The deleted project cannot stay selected, so the selection is cleared once the delete is
    // stored.
    write([project](ProjectStore& store) { store.deleteProject(project); },
          [this] { select(std::nullopt); }, "Could not delete a project");
}

void ProjectsScreenModel::accept(ProjectSuggestion suggestion) {
    // The folder's name is outside text inside our own.
    setBusyMessage(kit::L("Creating %@\u2026", kit::isolated(suggestion.name(), kit::kJoinedFieldLimit)));
    pastActivity_.run(
        this, environment_.threadPool(),
        [database = &database_, suggestion] {
            ProjectStore store(*database);
            auto accepted = ProjectSuggestions::accept(suggestion, store);
            return Walked<Project>{std::move(accepted.project),
                                   undecidedNotice(*database, accepted.undecided)};
        },
        [this](const Project& created) {
            select(created.id);
            setBusyMessage(std::nullopt);
        },
        {.message = "Could not create the suggested project",
         .category = "database",
         .handler = [this](const std::string& error) {
             showError(error);
             setBusyMessage(std::nullopt);
         }});
}

void ProjectsScreenModel::dismiss(ProjectSuggestion suggestion) {
    write([suggestion](ProjectStore& store) {
              ProjectSuggestions::dismiss(suggestion, store.database());
          },
          [] {}, "Could not dismiss a suggestion");
}

void ProjectsScreenModel::setBusyMessage(const std::optional<QString>& message) {
    State next = state_;
    next.busyMessage = message;
    publish(std::move(next));
}

void ProjectsScreenModel::showError(const std::string& message) {
    State next = state_;
    next.errorMessage = message;
    publish(std::move(next));
}

void ProjectsScreenModel::dismissError() {
    State next = state_;
    next.errorMessage.reset();
    publish(std::move(next));
}

void ProjectsScreenModel::publish(State s) {
    // Derived fields are rebuilt from s on every publish so they cannot go stale: projects are
    // split by archived, each tree is built with the period's seconds, the selected id is resolved
    // against the data (empty if it is missing), and the editor setup is rebuilt from the request
    // and the current projects.
    std::vector<Project> active;
    std::vector<Project> archived;
    for (const auto& p : s.data.projects) (p.archived ? archived : active).push_back(p);
    s.activeTree = ProjectQueries::tree(active, s.data.seconds);
    s.archivedTree = ProjectQueries::tree(archived, s.data.seconds);
    s.selectedProject.reset();
    if (s.selectedProjectID) {
        auto it = std::find_if(s.data.projects.begin(), s.data.projects.end(),
                               [&](const Project& p) { return p.id == *s.selectedProjectID; });
        if (it != s.data.projects.end()) s.selectedProject = *it;
    }
    s.editorSetup.reset();
    if (s.editor) s.editorSetup = ProjectEditor::setup(*s.editor, s.data.projects);
    kit::publish(state_, std::move(s), [this] { emit changed(); });
}

}  // namespace kelto
