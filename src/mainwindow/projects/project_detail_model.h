#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "mainwindow/projects/project_detail_data.h"
#include "mainwindow/projects/project_detail_sections.h"
#include "mainwindow/reports/trend_chart_data.h"
#include "reporting/period.h"
#include "shell/kit/environment.h"
#include "shell/kit/keyed_task.h"
#include "shell/kit/observed_value.h"

namespace kelto {

class AppDatabase;

// The detail pane of one project: its place in the tree, its totals today, this week, this
// month and this year, and how its time in the window's period went (trend, sub-projects, apps
// and contexts), with its own rules for the rules section. One State, replaced whole and
// announced only when it changed. The data is observed on the database's readers and keyed by
// the period and the included projects; a failed read shows the empty state until that key
// changes.
class ProjectDetailModel : public QObject {
    Q_OBJECT
public:
    struct TotalCard {
        // A localizable key.
        std::string_view label;
        double seconds = 0;
        bool operator==(const TotalCard&) const = default;
    };

    struct Group {
        ContextGroup group;
        // "Windows" for the group without a key, a folder with the home folder as "~".
        std::string label;
        bool operator==(const Group&) const = default;
    };

    struct State {
        Project project;
        std::optional<std::string> parentPath;
        // "Archive" or "Unarchive", a localizable key.
        std::string_view archiveActionTitle = "Archive";
        // Projects below this one exist: the toggle and "By Sub-project" show.
        bool hasSubprojects = false;
        bool includesSubprojects = true;
        // One per card, in the cards' order.
        std::vector<TotalCard> totals;

        // The trend of the window's period.
        PeriodSelection selection;
        std::string trendTitle;
        std::vector<TrendBucket> buckets;
        // The bars, their accessible summary and their table.
        TrendChartData trend;

        std::vector<SubprojectRow> subprojects;

        // Where the time went; nothing of it shows without activity.
        bool hasActivity = false;
        std::vector<AppTimeRow> apps;
        std::vector<Group> groups;

        // The rules section's inputs.
        std::vector<ProjectRule> rules;
        std::map<std::string, std::vector<RuleCondition>> conditions;
        std::map<std::string, std::string> appNames;

        // The first value arrived (or its read failed).
        bool loaded = false;

        bool operator==(const State&) const = default;
    };

    // What one read delivers: the project's totals, rules and figures, its segments already summed
    // up.
    struct Loaded {
        std::map<Period, double> totals;
        std::vector<ProjectRule> rules;
        std::map<std::string, std::vector<RuleCondition>> conditions;
        ProjectDetailFigures figures;
        bool operator==(const Loaded&) const = default;
    };

    // The database outlives the model. `allProjects` are the live projects, archived ones
    // included.
    ProjectDetailModel(AppDatabase& database, Project project, std::vector<Project> allProjects,
                       PeriodSelection selection, kit::Environment environment = {},
                       QObject* parent = nullptr);
    ~ProjectDetailModel() override;

    const State& state() const { return state_; }
    const std::string& projectID() const { return state_.project.id; }
    const std::set<std::string>& subprojectIDs() const { return subprojectIDs_; }
    std::set<std::string> includedIDs() const;

    // One read for a request, summed up as the screen shows it.
    static Loaded read(db::Connection& db, const ProjectDetailRequest& request,
                       const PeriodSelection& selection, const Calendar& calendar);

    // The projects screen's newer copy of the project and its list. Another project id starts
    // the model afresh.
    void setProject(Project project, std::vector<Project> allProjects);
    void setSelection(const PeriodSelection& selection);
    void setIncludesSubprojects(bool includes);

signals:
    void changed();

private:
    struct TaskKey {
        std::string projectID;
        PeriodSelection selection;
        std::set<std::string> includedIDs;
        bool operator==(const TaskKey&) const = default;
    };

    void observe();
    void update();

    AppDatabase& database_;
    kit::Environment environment_;
    Project project_;
    std::vector<Project> allProjects_;
    std::set<std::string> subprojectIDs_;
    PeriodSelection selection_;
    bool includesSubprojects_ = true;
    Loaded loaded_;
    bool isLoaded_ = false;
    std::map<std::string, std::string> appNames_;
    State state_;
    kit::ObservedValue<TaskKey, Loaded> data_;
    kit::KeyedTask<std::string, std::map<std::string, std::string>> appNamesTask_;
};

}  // namespace kelto
