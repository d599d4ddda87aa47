#pragma once

#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/pool.h"
#include "db/query.h"
#include "mainwindow/reports/trend_chart_data.h"
#include "mainwindow/timeline/trend.h"
#include "reporting/period.h"
#include "shell/kit/environment.h"
#include "shell/kit/keyed_task.h"
#include "shell/kit/observed_value.h"
#include "storage/activity_queries.h"
#include "storage/app_usage.h"
#include "storage/context_breakdown.h"
#include "storage/timeline_segment.h"

namespace kelto {

class AppDatabase;

// The selected app's pane: its time and share, its trend over the period and what was done in
// it, grouped and filtered by the Apps screen's filter text. One observation of the period,
// restarted when the period (anchor included) changes; a failed read empties the data without
// a message. A new app means a new model.
class AppDetailModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kItemsPerGroup = 50;
    static constexpr std::size_t kExpandedByDefault = 3;

    struct Data {
        CompactBreakdown breakdown;
        ActivityQueries::DayTotals daily;
        // A day period only.
        std::vector<TimelineSegment> segments;
        bool operator==(const Data&) const = default;
    };
    // The delivered data, shared from the read on: a year of an app holds tens of thousands of
    // items, which the GUI thread passes along and keeps without copying. Equal when the
    // contents are.
    struct SharedData {
        std::shared_ptr<const Data> value = std::make_shared<const Data>();
        const Data& operator*() const { return *value; }
        const Data* operator->() const { return value.get(); }
        bool operator==(const SharedData& other) const {
            return value == other.value || *value == *other.value;
        }
    };

    // One group as shown: at most 50 items, and whether it is open.
    struct ShownGroup {
        ContextGroup group;
        bool expanded = true;
        bool operator==(const ShownGroup&) const = default;
    };

    struct State {
        AppUsage app;
        double totalSeconds = 0;
        PeriodSelection selection;
        std::string search;
        // The text the shown groups were filtered by: the typed one once its filter is done.
        std::string shownSearch;
        SharedData data;
        // Keys whose expansion the user flipped away from its default.
        std::set<std::string> expandedGroups;
        // Derived.
        // None while nothing was tracked at all.
        std::optional<double> share;
        // One bar per hour, day or month of the period, and the same as a table.
        TrendChartData trend;
        std::vector<ShownGroup> groups;
        bool operator==(const State&) const = default;
    };

    AppDetailModel(AppDatabase& database, AppUsage app, double totalSeconds,
                   const PeriodSelection& selection, std::string search,
                   kit::Environment environment = {}, QObject* parent = nullptr);
    ~AppDetailModel() override;

    const State& state() const { return state_; }

    // The header follows the list's figures without a new read.
    void setApp(AppUsage app, double totalSeconds);
    void setSelection(const PeriodSelection& selection);
    void setSearch(std::string search);
    // Opens or closes a keyed group as the user asks.
    void setExpanded(const std::string& key, bool expanded);

    // The period's data read on `db`, a long one in parts on the pool's free readers beside it.
    static Data read(db::Connection& db, db::Pool* pool, const std::string& appID,
                     const DateInterval& interval, const DayRange& days, bool isDay);
    // Pure rules.
    // Open when the key's flip differs from the default.
    static bool isExpanded(const std::set<std::string>& flipped, const std::string& key,
                           bool defaultExpanded);
    static void setExpansion(std::set<std::string>& flipped, const std::string& key,
                             bool defaultExpanded, bool expanded);

signals:
    void changed();

private:
    struct Key {
        PeriodSelection selection;
        DateInterval interval;
        DayRange days;
        bool operator==(const Key&) const = default;
    };
    // A filter of one breakdown; the breakdown is shared with the filtering thread.
    struct FilterKey {
        std::string search;
        std::shared_ptr<const Data> data;
        bool operator==(const FilterKey&) const = default;
    };

    static bool defaultExpanded(std::size_t position, const std::string& search);
    void update(State next);
    static void showGroups(State& s, std::vector<ContextGroup> groups);

    AppDatabase& database_;
    kit::Environment environment_;
    State state_;
    kit::ObservedValue<Key, SharedData> data_;
    // A year of an app is tens of thousands of items: a typed filter runs on the pool.
    kit::KeyedTask<FilterKey, std::vector<ContextGroup>> filter_;
};

}  // namespace kelto
