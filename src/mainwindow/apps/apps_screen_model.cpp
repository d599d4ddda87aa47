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
          [this](const Key& key, auto deliver, auto fail) {
              return std::make_shared<db::Observation>(database_.observe(
                  [key, pool = &database_.pool()](db::Connection& db) {
                      return read(db, pool, key.interval, key.days, key.isDay);
                  },
                  kit::guiExecutor(this), [deliver](const Data& data) { deliver(data); }, fail));
          },
          [this](Data data) {
              State next = state_;
              next.data = std::move(data);
              next.selectedAppID = keptSelection(next.data.usage, next.selectedAppID);
              update(std::move(next));
          },
          [this](const std::string&) {
              // An empty, loaded list: "No Apps" without a message.
              State next = state_;
              next.data = Data{};
              next.data.isLoaded = true;
              next.selectedAppID = keptSelection(next.data.usage, next.selectedAppID);
              update(std::move(next));
          }) {}

AppsScreenModel::~AppsScreenModel() = default;

AppsScreenModel::Data AppsScreenModel::read(db::Connection& db, db::Pool* pool,
                                            const DateInterval& interval, const DayRange& days,
                                            bool isDay) {
    // The per-day totals on a free reader meanwhile, if there is one; the usage read here keeps
    // the rollups observed.
    auto sideRead = std::async(std::launch::async, [pool, days] {
        using Totals = std::map<std::string, ActivityQueries::DayTotals>;
        if (!pool) return std::optional<Totals>();
        return pool->tryRead([&](db::Connection& c) { return ActivityQueries::dailyTotalsByApp(c, days); });
    });
    Data data;
    data.usage = ActivityQueries::appUsage(db, days);
    auto dailyByApp = sideRead.get();
    data.dailyByApp = dailyByApp ? std::move(*dailyByApp) : ActivityQueries::dailyTotalsByApp(db, days);
    if (isDay) data.daySegments = ActivityQueries::timelineSegments(db, interval, std::nullopt);
    data.projects = ProjectQueries::liveProjects(db);
    data.isLoaded = true;
    return data;
}

std::vector<AppUsage> AppsScreenModel::filtered(const std::vector<AppUsage>& usage,
                                                const std::string& search,
                                                const std::optional<std::string>& selectedAppID) {
    if (search.empty()) return usage;
    const std::string needle = text::matchKey(search);
    std::vector<AppUsage> out;
    for (const auto& app : usage) {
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
    if (usage.empty()) return std::nullopt;
    return usage.front().appID;
}

void AppsScreenModel::setSelection(const PeriodSelection& selection) {
    if (started_ && selection == state_.selection) return;
    started_ = true;
    const Calendar calendar = environment_.calendar();
    State next = state_;
    next.selection = selection;
    update(std::move(next));
    data_.restart({selection.interval(calendar), selection.dayRange(calendar),
                   selection.period == Period::day});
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

template <class Write>
void AppsScreenModel::write(const AppUsage& app, Write write) {
    const DateInterval interval = state_.selection.interval(environment_.calendar());
    kit::runInBackground(
        this, environment_.threadPool(),
        [database = &database_, appID = app.appID, interval, write = std::move(write)] {
            const auto ids = database->pool().read(
                [&](db::Connection& c) { return ActivityQueries::segmentIDs(c, appID, interval); });
            ProjectStore store(*database);
            write(store, ids);
        },
        [] {},
        {.message = "Could not change the app's activity",
         .category = "database",
         .handler = [this](const std::string& error) {
             State next = state_;
             next.errorMessage = error;
             update(std::move(next));
         }});
}

void AppsScreenModel::assign(const AppUsage& app, const std::optional<std::string>& projectID) {
    write(app, [projectID](ProjectStore& store, const std::vector<std::string>& ids) {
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
    cancelDelete();
    if (!app) return;
    write(*app, [](ProjectStore& store, const std::vector<std::string>& ids) {
        store.deleteSegments(ids);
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
    const Calendar calendar = environment_.calendar();
    s.totalSeconds = totalSeconds(s.data.usage);
    s.selectedApp.reset();
    for (const auto& app : s.data.usage) {
        if (app.appID == s.selectedAppID) s.selectedApp = app;
    }
    const CalendarUnit unit = bucketUnit(s.selection.period);
    const bool isDay = s.selection.period == Period::day;
    // The day's segments split per app once, not once per row.
    std::map<std::string, std::vector<TimelineSegment>> segmentsByApp;
    if (isDay) {
        for (const auto& segment : s.data.daySegments) segmentsByApp[segment.appID].push_back(segment);
    }
    static const ActivityQueries::DayTotals kNoDays;
    static const std::vector<TimelineSegment> kNoSegments;
    s.rows.clear();
    for (auto& app : filtered(s.data.usage, s.search, s.selectedAppID)) {
        const auto daily = s.data.dailyByApp.find(app.appID);
        const auto segments = segmentsByApp.find(app.appID);
        AppUsageRow row;
        row.share = s.totalSeconds > 0 ? app.seconds / s.totalSeconds : 0;
        row.trend = Trend::buckets(s.selection, daily == s.data.dailyByApp.end() ? kNoDays : daily->second,
                                   segments == segmentsByApp.end() ? kNoSegments : segments->second,
                                   calendar);
        row.unit = unit;
        row.app = std::move(app);
        s.rows.push_back(std::move(row));
    }
    std::vector<Project> choices;
    for (const auto& project : s.data.projects) {
        if (!project.archived) choices.push_back(project);
    }
    s.projectChoices = ProjectQueries::flattened(ProjectQueries::tree(choices, {}));
    kit::publish(state_, std::move(s), [this] { emit changed(); });
}

}  // namespace kelto
