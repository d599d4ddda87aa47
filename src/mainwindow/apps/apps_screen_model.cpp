/*
 * Holds the Apps section's state and recomputes its derived parts on every change. An
 * ObservedValue keyed by the period runs `read` against the database and hands back Data. The
 * selection is kept or moved before `update`; on failure the Data is empty but loaded. Each
 * mutator copies `state_`, changes a field and passes the copy to `update`, which derives rows,
 * totals, the selected app and project choices, then publishes and emits `changed`. Writes read
 * the app's segments in the period and apply them through ProjectStore in the background, with
 * failures landing in `errorMessage`.
 */
#include "mainwindow/apps/apps_screen_model.h"

#include <algorithm>
#include <future>

#include "core/text.h"
#include "db/observation.h"
#include "projects/project_store.h"
#include "shell/kit/gui_executor.h"
#include "shell/kit/publish.h"
#include "shell/kit/run_in_background.h"
#include "storage/app_database.h"

namespace kelto {

AppsScreenModel::AppsScreenModel(AppDatabase& database, kit::Environment environment,
                                 QObject* parent)
    : QObject(parent),
      database_(database),
      environment_(std::move(environment)),
      data_(
          [this](const PeriodSelection& selection, auto deliver, auto fail) {
              // Each restart makes a new observation. The read captures the selection, a calendar
              // copy and the pool by value, so it does not touch the model's state, and results
              // come back through the GUI executor.
              return std::make_shared<db::Observation>(database_.observe(
                  [selection, calendar = environment_.calendar(),
                   pool = &database_.pool()](db::Connection& db) {
                      return read(db, pool, selection, calendar);
                  },
                  kit::guiExecutor(this), [deliver](const Data& data) { deliver(data); }, fail));
          },
          [this](Data data) {
              State next = state_;
              next.data = std::move(data);
              // New data may drop the selected app; `keptSelection` then moves the selection to
              // the first app.
              next.selectedAppID = keptSelection(next.data.usage, next.selectedAppID);
              update(std::move(next));
          },
          [this](const std::string&) {
              // An empty, loaded list: "No Apps" without a message.
              State next = state_;
              // A failed read shows as loaded with no usage, so the screen leaves its busy page.
              next.data = Data{};
              next.data.isLoaded = true;
              next.selectedAppID = keptSelection(next.data.usage, next.selectedAppID);
              update(std::move(next));
          }) {}

AppsScreenModel::~AppsScreenModel() = default;

AppsScreenModel::Data AppsScreenModel::read(db::Connection& db, db::Pool* pool,
                                            const PeriodSelection& selection,
                                            const Calendar& calendar) {
    const DayRange days = selection.dayRange(calendar);
    // The per-day totals on a free reader meanwhile, if there is one; the usage read here keeps
    // the rollups observed.
    auto sideRead = std::async(std::launch::async, [pool, days] {
        using Totals = std::map<std::string, ActivityQueries::DayTotals>;
        // `tryRead` may yield nothing. Then the totals are read on this connection after the
        // usage.
        if (!pool) return std::optional<Totals>();
        return pool->tryRead([&](db::Connection& c) { return ActivityQueries::dailyTotalsByApp(c, days); });
    });
    Data data;
    data.usage = ActivityQueries::appUsage(db, days);
    auto dailyByApp = sideRead.get();
    if (!dailyByApp) dailyByApp = ActivityQueries::dailyTotalsByApp(db, days);
    // A day's bars are its hours: the day's segments, split per app.
    std::map<std::string, std::vector<TimelineSegment>> segmentsByApp;
    // Only a day's trend needs segments, to split the day into hours; other periods pass none.
    if (selection.period == Period::day) {
        for (auto& segment : ActivityQueries::timelineSegments(db, selection.interval(calendar),
                                                               std::nullopt)) {
            segmentsByApp[segment.appID].push_back(std::move(segment));
        }
    }
    // Static empties let both arms of each conditional be lvalues of one type, for apps absent
    // from the daily totals or the segments.
    static const ActivityQueries::DayTotals kNoDays;
    static const std::vector<TimelineSegment> kNoSegments;
    for (const auto& app : data.usage) {
        const auto daily = dailyByApp->find(app.appID);
        const auto segments = segmentsByApp.find(app.appID);
        data.trends[app.appID] = Trend::buckets(
            selection, daily == dailyByApp->end() ? kNoDays : daily->second,
            segments == segmentsByApp.end() ? kNoSegments : segments->second, calendar);
    }
    data.projects = ProjectQueries::liveProjects(db);
    data.isLoaded = true;
    return data;
}

std::vector<AppUsage> AppsScreenModel::filtered(const std::vector<AppUsage>& usage,
                                                const std::string& search,
                                                const std::optional<std::string>& selectedAppID) {
    // Only a truly empty string skips filtering; a single space is matched as text.
    if (search.empty()) return usage;
    const std::string needle = text::matchKey(search);
    std::vector<AppUsage> out;
    for (const auto& app : usage) {
        // The selected app stays listed whatever its name, so the list still shows the selection
        // the detail pane reflects.
        if (app.appID == selectedAppID || text::matchKey(app.name).find(needle) != std::string::npos) {
            out.push_back(app);
        }
    }
    return out;
}

std::optional<std::string> AppsScreenModel::keptSelection(
    const std::vector<AppUsage>& usage, const std::optional<std::string>& selected) {
    if (selected && std::any_of(usage.begin(), usage.end(),
                                [&](const AppUsage& a) { return a.appID == *selected; })) {
        return selected;
    }
    // Example: usage [A, B] with C selected yields A. Empty usage yields none.
    if (usage.empty()) return std::nullopt;
    return usage.front().appID;
}

void AppsScreenModel::setSelection(const PeriodSelection& selection) {
    // The first call goes through even when it equals the default selection, so the observation
    // always starts.
    if (started_ && selection == state_.selection) return;
    started_ = true;
    State next = state_;
    next.selection = selection;
    // Published before the restart, so the new period shows at once while the old data stays until
    // the new read delivers.
    update(std::move(next));
    data_.restart(selection);
}

void AppsScreenModel::select(const std::optional<std::string>& appID) {
    State next = state_;
    next.selectedAppID = appID;
    update(std::move(next));
}

void AppsScreenModel::setSearch(std::string search) {
    State next = state_;
    next.search = std::move(search);
    update(std::move(next));
}

template <class Read, class Write>
void AppsScreenModel::write(const AppUsage& app, Read read, Write write) {
    // The interval is fixed when the write is requested, not when it runs.
    const DateInterval interval = state_.selection.interval(environment_.calendar());
    kit::runInBackground(
        this, environment_.threadPool(),
        [database = &database_, appID = app.appID, interval, read, write = std::move(write)] {
            // Both the read and the write run inside the background task, in that order.
            const auto segments = database->pool().read(
                [&](db::Connection& c) { return read(c, appID, interval); });
            ProjectStore store(*database);
            write(store, segments);
        },
        [] {},
        {.message = "Could not change the app's activity",
         .category = "database",
         .handler = [this](const std::string& error) {
             // The error text becomes `errorMessage`, which the screen shows verbatim in an alert.
             State next = state_;
             next.errorMessage = error;
             update(std::move(next));
         }});
}

void AppsScreenModel::assign(const AppUsage& app, const std::optional<std::string>& projectID) {
    write(app, ActivityQueries::segmentIDs,
          [projectID](ProjectStore& store, const std::vector<std::string>& ids) {
              store.assign(ids, projectID);
          });
}

void AppsScreenModel::requestDelete(const AppUsage& app) {
    State next = state_;
    next.appToDelete = app;
    update(std::move(next));
}

void AppsScreenModel::confirmDelete() {
    const auto app = state_.appToDelete;
    // The confirmation state is cleared first; the copy taken above still carries the app. A null
    // `appToDelete` makes this a plain cancel.
    cancelDelete();
    if (!app) return;
    // The rows read, not their ids: another row may hold the same id as text.
    write(*app, ActivityQueries::segmentRows,
          [](ProjectStore& store, const std::vector<std::int64_t>& rows) {
              store.deleteSegments(rows);
          });
}

void AppsScreenModel::cancelDelete() {
    State next = state_;
    next.appToDelete.reset();
    update(std::move(next));
}

void AppsScreenModel::dismissError() {
    State next = state_;
    next.errorMessage.reset();
    update(std::move(next));
}

void AppsScreenModel::update(State s) {
    // The totals and the selected app come from all usage, not the filtered list, so shares do not
    // change while typing.
    s.totalSeconds = totalSeconds(s.data.usage);
    s.selectedApp.reset();
    for (const auto& app : s.data.usage) {
        if (app.appID == s.selectedAppID) s.selectedApp = app;
    }
    const CalendarUnit unit = bucketUnit(s.selection.period);
    s.rows.clear();
    for (auto& app : filtered(s.data.usage, s.search, s.selectedAppID)) {
        AppUsageRow row;
        // Example: a total of 200 s and an app with 50 s gives a share of 0.25. A zero total gives
        // 0.
        row.share = s.totalSeconds > 0 ? app.seconds / s.totalSeconds : 0;
        if (const auto trend = s.data.trends.find(app.appID); trend != s.data.trends.end()) {
            row.trend = trend->second;
        }
        row.unit = unit;
        // Moved only after its seconds and id have been read above.
        row.app = std::move(app);
        s.rows.push_back(std::move(row));
    }
    std::vector<Project> choices;
    for (const auto& project : s.data.projects) {
        // Archived projects stay in the data but are left out of the assignment menu.
        if (!project.archived) choices.push_back(project);
    }
    s.projectChoices = ProjectQueries::flattened(ProjectQueries::tree(choices, {}));
    kit::publish(state_, std::move(s), [this] { emit changed(); });
}

}  // namespace kelto
