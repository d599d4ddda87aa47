#pragma once

#include <QObject>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/project.h"
#include "db/pool.h"
#include "db/query.h"
#include "mainwindow/apps/app_usage_row.h"
#include "projects/project_queries.h"
#include "reporting/period.h"
#include "shell/kit/environment.h"
#include "mainwindow/timeline/trend.h"
#include "shell/kit/observed_value.h"
#include "storage/activity_queries.h"

namespace kelto {

class AppDatabase;

// The Apps section: every app with time in the period, most first, filtered by name, with its
// share, sparkline and total; the selected app (kept while it has time in the period, else the
// first); assigning or deleting all of an app's activity in the period. One observation of the
// period delivers everything the list needs; writes run on the pool.
class AppsScreenModel : public QObject {
    Q_OBJECT
public:
    struct Data {
        std::vector<AppUsage> usage;
        // Each app's sparkline, made with the read so that typing in the filter makes none.
        std::map<std::string, std::vector<TrendBucket>> trends;
        // Archived ones included.
        std::vector<Project> projects;
        bool isLoaded = false;
        bool operator==(const Data&) const = default;
    };

    struct State {
        PeriodSelection selection;
        Data data;
        std::optional<std::string> selectedAppID;
        std::string search;
        // Present while the delete confirmation is up.
        std::optional<AppUsage> appToDelete;
        // Present while the error alert is up; shown verbatim.
        std::optional<std::string> errorMessage;
        // Derived.
        std::vector<AppUsageRow> rows;
        double totalSeconds = 0;
        // The selected app's entry, when it has time in the period.
        std::optional<AppUsage> selectedApp;
        std::vector<IndentedProject> projectChoices;
        bool operator==(const State&) const = default;
    };

    AppsScreenModel(AppDatabase& database, kit::Environment environment = {},
                    QObject* parent = nullptr);
    ~AppsScreenModel() override;

    const State& state() const { return state_; }
    const kit::Environment& environment() const { return environment_; }

    // Shows a period; a new selection, anchor included, restarts the observation. The first call
    // starts the screen.
    void setSelection(const PeriodSelection& selection);
    void select(const std::optional<std::string>& appID);
    void setSearch(std::string search);
    // All of the app's segments that overlap the period; none: back to the rules.
    void assign(const AppUsage& app, const std::optional<std::string>& projectID);
    void requestDelete(const AppUsage& app);
    void confirmDelete();
    void cancelDelete();
    void dismissError();

    // One run of the observation, beside it on a free reader of the pool when there is one.
    static Data read(db::Connection& db, db::Pool* pool, const PeriodSelection& selection,
                     const Calendar& calendar);
    // Pure rules.
    // Names containing the text (ignoring case and composition), in order, plus the selected
    // app whatever its name; everything for an empty text (spaces count).
    static std::vector<AppUsage> filtered(const std::vector<AppUsage>& usage,
                                          const std::string& search,
                                          const std::optional<std::string>& selectedAppID);
    // The selected app while it is listed, else the first app, else none.
    static std::optional<std::string> keptSelection(const std::vector<AppUsage>& usage,
                                                    const std::optional<std::string>& selected);

signals:
    void changed();

private:

    void update(State next);
    // Reads the app's segments in the period (`read(connection, appID, interval)`), then
    // writes with what it read, on the pool.
    template <class Read, class Write>
    void write(const AppUsage& app, Read read, Write write);

    AppDatabase& database_;
    kit::Environment environment_;
    State state_;
    bool started_ = false;
    kit::ObservedValue<PeriodSelection, Data> data_;
};

}  // namespace kelto
