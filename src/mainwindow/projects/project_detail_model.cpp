/*
 * Keeps one project's detail State current. The setters change the project, the selection or the
 * inclusion, then observe re-keys the database observation and update rebuilds State from the
 * fields. The observation's factory builds a ProjectDetailRequest with the calendar and now taken
 * once, then reads and sums on the database side. It delivers Loaded through the GUI executor,
 * where success and failure both mark the detail loaded and redraw. App names come from a separate
 * task keyed by project id. kit::publish stores each rebuilt State and emits changed.
 */
#include "mainwindow/projects/project_detail_model.h"

#include "core/context_presentation.h"
#include "core/home_directory.h"
#include "core/log.h"
#include "db/observation.h"
#include "mainwindow/projects/project_detail_header.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/gui_executor.h"
#include "shell/kit/localization.h"
#include "shell/kit/publish.h"
#include "storage/app_database.h"

namespace kelto {

ProjectDetailModel::ProjectDetailModel(AppDatabase& database, Project project,
                                       std::vector<Project> allProjects,
                                       PeriodSelection selection, kit::Environment environment,
                                       QObject* parent)
    : QObject(parent),
      database_(database),
      environment_(std::move(environment)),
      project_(std::move(project)),
      allProjects_(std::move(allProjects)),
      selection_(selection),
      data_(
          [this](const TaskKey& key, auto deliver, auto fail) {
              // The cards' periods, the selection's bounds and the calendar are taken once
              // here: every later read of this observation uses them as they are.
              const Calendar calendar = environment_.calendar();
              // Built from the key's fields, not the model's current ones, so the request matches
              // the key that started this observation.
              auto request = ProjectDetailRequest::make(key.projectID, key.includedIDs,
                                                        key.selection, environment_.now(), calendar);
              // The read lambda captures the request, selection and calendar by value, so it uses
              // no model state while running on the database's readers.
              return std::make_shared<db::Observation>(database_.observe(
                  [request = std::move(request), selection = key.selection,
                   calendar](db::Connection& db) { return read(db, request, selection, calendar); },
                  kit::guiExecutor(this), [deliver](const Loaded& value) { deliver(value); }, fail));
          },
          [this](Loaded value) {
              // Each delivered value replaces loaded_ whole.
              loaded_ = std::move(value);
              isLoaded_ = true;
              update();
          },
          [this](const std::string& error) {
              log("database")->error("Could not load the project detail: {}", error);
              // A failure drops the previous figures, so every card shows 0; isLoaded_ is still
              // set so the view stops waiting.
              loaded_ = Loaded{};
              isLoaded_ = true;
              update();
          }),
      appNamesTask_(
          this,
          [this](std::map<std::string, std::string> names) {
              appNames_ = std::move(names);
              update();
          },
          // Rule summaries then show the apps' identifiers.
          [this](const std::string&) {
              appNames_.clear();
              update();
          },
          &environment_.threadPool()) {
    // Computed before observe, because includedIDs, and with it the observation key, depends on
    // it.
    subprojectIDs_ = ProjectDetail::subprojectIDs(project_.id, allProjects_);
    observe();
    AppDatabase* db = &database_;
    // Keyed by project id, so app names load once per project; setProject re-keys only when the id
    // changes.
    appNamesTask_.setKey(project_.id, [db] {
        return db->pool().read([](db::Connection& c) { return ProjectDetail::appNames(c); });
    });
    update();
}

ProjectDetailModel::~ProjectDetailModel() = default;

std::set<std::string> ProjectDetailModel::includedIDs() const {
    return ProjectDetail::includedIDs(project_.id, subprojectIDs_, includesSubprojects_);
}

// Figures are built while the segments stream, so only the summed figures leave the reader; daily
// is handed over afterwards because take needs it.
ProjectDetailModel::Loaded ProjectDetailModel::read(db::Connection& db,
                                                    const ProjectDetailRequest& request,
                                                    const PeriodSelection& selection,
                                                    const Calendar& calendar) {
    ProjectDetail::FiguresBuilder figures(selection);
    ProjectDetailData data =
        ProjectDetail::read(db, request, [&](const SegmentView& s) { figures.add(s); });
    Loaded out;
    out.totals = std::move(data.totals);
    out.rules = std::move(data.rules);
    out.conditions = std::move(data.conditions);
    out.figures = figures.take(data.daily, calendar);
    return out;
}

void ProjectDetailModel::setProject(Project project, std::vector<Project> allProjects) {
    // Compared before the move, while project_ still holds the old id.
    const bool another = project.id != project_.id;
    project_ = std::move(project);
    allProjects_ = std::move(allProjects);
    // Recomputed even for the same id because the tree may have changed; observe then restarts the
    // read only if the included ids changed.
    subprojectIDs_ = ProjectDetail::subprojectIDs(project_.id, allProjects_);
    if (another) {
        // Another project resets the toggle to include sub-projects and clears the old project's
        // figures and app names, so nothing of it shows while the new read runs.
        includesSubprojects_ = true;
        loaded_ = Loaded{};
        isLoaded_ = false;
        appNames_.clear();
        AppDatabase* db = &database_;
        appNamesTask_.setKey(project_.id, [db] {
            return db->pool().read([](db::Connection& c) { return ProjectDetail::appNames(c); });
        });
    }
    observe();
    update();
}

void ProjectDetailModel::setSelection(const PeriodSelection& selection) {
    selection_ = selection;
    observe();
    update();
}

void ProjectDetailModel::setIncludesSubprojects(bool includes) {
    includesSubprojects_ = includes;
    observe();
    update();
}

void ProjectDetailModel::observe() {
    // Only a new period, project or set of included projects restarts the read; a renamed or
    // recoloured project just redraws.
    data_.setKey(TaskKey{project_.id, selection_, includedIDs()});
}

void ProjectDetailModel::update() {
    // Taken afresh on each update, while the observation keeps the calendar it captured at its
    // start.
    const Calendar calendar = environment_.calendar();
    State next;
    next.project = project_;
    next.parentPath = ProjectDetail::parentPath(project_, allProjects_);
    next.archiveActionTitle = ProjectDetail::archiveActionTitle(project_.archived);
    next.hasSubprojects = !subprojectIDs_.empty();
    next.includesSubprojects = includesSubprojects_;
    for (const TotalPeriod& card : totalPeriods) {
        auto seconds = loaded_.totals.find(card.period);
        // A card missing from the totals shows 0, e.g. all four before the first value arrives.
        next.totals.push_back({card.label, seconds == loaded_.totals.end() ? 0 : seconds->second});
    }

    const ProjectDetailFigures& figures = loaded_.figures;
    next.selection = selection_;
    next.trendTitle = selection_.title(calendar);
    // Until the first value the bars are those of a period without time.
    next.buckets = isLoaded_ ? figures.buckets : Trend::buckets(selection_, {}, {}, calendar);
    next.trend = trendChart(next.buckets, selection_.period,
                            kit::L("Time per %@ on %@", kit::L(bucketName(selection_.period)),
                                   kit::isolated(project_.name, kit::kJoinedFieldLimit)),
                            calendar);

    // Rows are built only when sub-projects exist; otherwise the list stays empty.
    if (next.hasSubprojects) {
        next.subprojects = ProjectDetail::subprojectRows(project_.id, allProjects_, subprojectIDs_,
                                                         figures.secondsByProject);
    }
    next.hasActivity = figures.hasActivity;
    next.apps = figures.apps;
    // Passed to groupLabel so folders under the home directory are shortened.
    const std::string home = homeDirectory();
    for (const auto& group : figures.groups) {
        next.groups.push_back({group, ContextPresentation::groupLabel(group.key, home)});
    }

    next.rules = loaded_.rules;
    next.conditions = loaded_.conditions;
    next.appNames = appNames_;
    next.loaded = isLoaded_;
    // Hands the rebuilt State to kit::publish, which stores it and runs the lambda that emits
    // changed.
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
