#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "core/project.h"
#include "db/query.h"
#include "mainwindow/projects/project_editor.h"
#include "projects/project_queries.h"
#include "projects/project_suggestions.h"
#include "reporting/period.h"
#include "shell/kit/environment.h"
#include "shell/kit/observed_value.h"

namespace kelto {

class AppDatabase;
class PastActivityUpdates;

// What one run of the screen's observation reads.
struct ProjectsData {
    // Live projects, archived ones included, as stored.
    std::vector<Project> projects;
    // Own seconds per project over the period's days; none is the unassigned time.
    ProjectSeconds seconds;
    std::vector<ProjectSuggestion> suggestions;
    // False only until the first run ends, also a failed one.
    bool isLoaded = false;
    bool operator==(const ProjectsData&) const = default;
};

// The Projects section: the projects with their time in the selected period, the unassigned
// time and up to three suggestions, kept current by an observation; the selected project, the
// editor, the delete confirmation, the busy text and the error alert; and the actions that
// change projects. Writes run on the environment's pool; their answers reach the model only
// while it lives, and the changed rows come back through the observation. Those that re-apply
// the rules to past activity run as the program's past activity updates, which show them and
// their ends wherever the user is.
class ProjectsScreenModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kSuggestionLimit = 3;

    struct State {
        PeriodSelection selection;
        ProjectsData data;
        std::optional<std::string> selectedProjectID;
        // The editor sheet while it is open.
        std::optional<EditorRequest> editor;
        // The project whose deletion awaits confirmation.
        std::optional<Project> projectToDelete;
        // While a suggestion is accepted.
        std::optional<QString> busyMessage;
        // Shown verbatim in the alert.
        std::optional<std::string> errorMessage;

        // Derived: the trees of active and archived projects, with the period's seconds.
        std::vector<ProjectNode> activeTree;
        std::vector<ProjectNode> archivedTree;
        // The selected project when the data holds it: the detail shows it.
        std::optional<Project> selectedProject;
        // What the editor shows for `editor`, rebuilt from the data.
        std::optional<ProjectEditorSetup> editorSetup;

        bool operator==(const State&) const = default;
    };

    // The database and the updates outlive the model.
    ProjectsScreenModel(AppDatabase& database, PastActivityUpdates& pastActivity,
                        kit::Environment environment = {}, QObject* parent = nullptr);
    ~ProjectsScreenModel() override;

    const State& state() const { return state_; }
    const kit::Environment& environment() const { return environment_; }
    AppDatabase& database() const { return database_; }
    PastActivityUpdates& pastActivity() const { return pastActivity_; }

    // One run of the observation.
    static ProjectsData read(db::Connection& db, const DayRange& days, Date now);

    // Loads the period (the first call starts the screen); the selection, sheets and texts stay.
    void setSelection(const PeriodSelection& selection);
    void select(const std::optional<std::string>& projectID);

    void openEditor(EditorRequest request);
    void closeEditor();
    // Actions take their arguments by value: callers hand in parts of the state, which each
    // action replaces.

    // The editor's Save: creates for a new request, saves the request's project otherwise.
    void saveEditor(const EditorRequest& request, const ProjectDraft& draft);

    void create(const ProjectDraft& draft);
    void update(Project project, const ProjectDraft& draft);
    void toggleArchived(Project project);
    // Stores `project` in place of `old` in the background, re-applying the rules when the
    // archived state or the parent changed.
    void save(Project project, Project old);

    void requestDelete(Project project);
    // The confirmation closed: "Delete Project" deletes the project it presented.
    void confirmDelete();
    void cancelDelete();
    void remove(Project project);

    void accept(ProjectSuggestion suggestion);
    void dismiss(ProjectSuggestion suggestion);

    // The detail's error reports.
    void showError(const std::string& message);
    void dismissError();

signals:
    void changed();

private:
    template <class Work, class Done>
    void write(Work work, Done done, std::string message);
    void publish(State next);
    void setBusyMessage(const std::optional<QString>& message);

    AppDatabase& database_;
    PastActivityUpdates& pastActivity_;
    kit::Environment environment_;
    State state_;
    bool started_ = false;
    kit::ObservedValue<PeriodSelection, ProjectsData> data_;
};

}  // namespace kelto
