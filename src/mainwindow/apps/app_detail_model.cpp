/*
 * Holds the app pane's state and recomputes it on every change. Each setter copies the current
 * State, changes one field and passes it to update(), which derives the share, the trend chart and
 * the shown groups before publishing. The period's data comes from a database observation that is
 * restarted only when the selection changes, and its delivery or failure also goes through
 * update(). An empty search groups the breakdown at once, while a typed one is filtered on a keyed
 * task whose result replaces the groups later.
 */
#include "mainwindow/apps/app_detail_model.h"

#include <algorithm>
#include <iterator>

#include "db/observation.h"
#include "shell/kit/gui_executor.h"
#include "shell/kit/localization.h"
#include "shell/kit/publish.h"
#include "storage/app_database.h"
#include "storage/parted_read.h"

namespace kelto {
AppDetailModel::AppDetailModel(AppDatabase& database, AppUsage app, double totalSeconds,
                               const PeriodSelection& selection, std::string search,
                               kit::Environment environment, QObject* parent)
    : QObject(parent),
      database_(database),
      environment_(std::move(environment)),
      data_(
          [this](const Key& key, auto deliver, auto fail) {
              const bool isDay = key.selection.period == Period::day;
              return std::make_shared<db::Observation>(database_.observe(
                  [key, isDay, appID = state_.app.appID, pool = &database_.pool()](db::Connection& db) {
                      return SharedData{std::make_shared<const Data>(
                          read(db, pool, appID, key.interval, key.days, isDay))};
                  },
                  kit::guiExecutor(this), [deliver](const SharedData& data) { deliver(data); },
                  fail));
          },
          [this](SharedData data) {
              State next = state_;
              next.data = std::move(data);
              update(std::move(next));
          },
          [this](const std::string&) {
              State next = state_;
              // A failure swaps in a fresh empty Data, so the pane shows nothing rather than the
              // previous period's figures.
              next.data = SharedData{};
              update(std::move(next));
          }),
      filter_(this, [this](std::vector<ContextGroup> groups) {
          State next = state_;
          // shownSearch takes the text the result was filtered by, not what is typed now. The
          // empty message and the default expansion follow the groups actually shown.
          next.shownSearch = filter_.key()->search;
          showGroups(next, std::move(groups));
          update(std::move(next));
      }) {
    State next;
    next.app = std::move(app);
    next.totalSeconds = totalSeconds;
    next.search = std::move(search);
    next.selection = selection;
    // update() runs before the first restart. state_.data still holds its default empty Data
    // there, so the derived fields can dereference it.
    update(std::move(next));
    const Calendar calendar = environment_.calendar();
    data_.restart({selection, selection.interval(calendar), selection.dayRange(calendar)});
}

AppDetailModel::~AppDetailModel() = default;

AppDetailModel::Data AppDetailModel::read(db::Connection& db, db::Pool* pool,
                                          const std::string& appID, const DateInterval& interval,
                                          const DayRange& days, bool isDay) {
    // A year of an app is summed as its rows stream, in parts on the pool's free readers; only
    // a day's hourly bars need the rows kept.
    struct Sums {
        std::unique_ptr<ContextBreakdown::Builder> breakdown =
            std::make_unique<ContextBreakdown::Builder>();
        std::vector<TimelineSegment> segments;
    };
    const Date now = currentDate();
    // Each part fills its own Sums, so the parts share no builder while they run.
    PartedRead<Sums> parts(pool, interval, now, [&](db::Connection& c, const SegmentOverlap::Starts& starts) {
        Sums sums;
        ActivityQueries::visitSegments(
            c, interval, appID,
            isDay ? ActivityQueries::SegmentFields::all : ActivityQueries::SegmentFields::timesAndContext,
            [&](const SegmentView& s) {
                sums.breakdown->add(s);
                // Only a day keeps copies of the segments. Longer periods keep only the sums.
                if (isDay) sums.segments.push_back(s.copy());
            },
            starts);
        return sums;
    });
    Data data;
    data.daily = ActivityQueries::dailyTotals(db, appID, days);
    std::vector<Sums> sums = parts.finish(db);
    std::vector<ContextBreakdown::Builder*> builders;
    for (auto& part : sums) {
        builders.push_back(part.breakdown.get());
        std::move(part.segments.begin(), part.segments.end(), std::back_inserter(data.segments));
    }
    // Merges the parts' builders into one breakdown for the whole interval. The raw pointers point
    // into `sums`, which is still alive here.
    data.breakdown = ContextBreakdown::Builder::takeMerged(builders);
    return data;
}

void AppDetailModel::setApp(AppUsage app, double totalSeconds) {
    State next = state_;
    next.app = std::move(app);
    next.totalSeconds = totalSeconds;
    update(std::move(next));
}

void AppDetailModel::setSelection(const PeriodSelection& selection) {
    // An equal selection returns early, so the observation is not restarted and nothing is read
    // again.
    if (selection == state_.selection) return;
    State next = state_;
    next.selection = selection;
    update(std::move(next));
    const Calendar calendar = environment_.calendar();
    data_.restart({selection, selection.interval(calendar), selection.dayRange(calendar)});
}

void AppDetailModel::setSearch(std::string search) {
    State next = state_;
    next.search = std::move(search);
    update(std::move(next));
}

void AppDetailModel::setExpanded(const std::string& key, bool expanded) {
    const auto shown = std::find_if(state_.groups.begin(), state_.groups.end(),
                                    [&](const ShownGroup& g) { return g.group.id() == key; });
    // Only a group that is shown now can be flipped. An unknown key is ignored.
    if (shown == state_.groups.end()) return;
    State next = state_;
    // The default depends on the group's position and on the search it was filtered by. With no
    // search, the group at position 4 defaults to closed, so opening it adds its key to the
    // flipped set.
    setExpansion(next.expandedGroups, key,
                 defaultExpanded(static_cast<std::size_t>(shown - state_.groups.begin()),
                                 state_.shownSearch),
                 expanded);
    update(std::move(next));
}

void AppDetailModel::showGroups(State& s, std::vector<ContextGroup> groups) {
    s.groups.clear();
    // Every group starts open here. update() sets the real expansion afterwards.
    for (auto& group : groups) s.groups.push_back({std::move(group), true});
}

bool AppDetailModel::isExpanded(const std::set<std::string>& flipped, const std::string& key,
                                bool defaultExpanded) {
    // A key in the set reverses the default, and a key not in it keeps the default. With a default
    // of open, a flipped key reads as closed.
    return flipped.contains(key) != defaultExpanded;
}

void AppDetailModel::setExpansion(std::set<std::string>& flipped, const std::string& key,
                                  bool defaultExpanded, bool expanded) {
    // Only departures from the default are stored, so flipping a group back removes its key. The
    // set stays empty while the user keeps the defaults.
    if (expanded != defaultExpanded) {
        flipped.insert(key);
    } else {
        flipped.erase(key);
    }
}

bool AppDetailModel::defaultExpanded(std::size_t position, const std::string& search) {
    // The first kExpandedByDefault groups are open, and every group is open once any search has
    // been shown.
    return position < kExpandedByDefault || !search.empty();
}

void AppDetailModel::update(State s) {
    s.share.reset();
    // A zero or negative total leaves the share empty instead of dividing. For example, 1800
    // seconds out of 7200 gives 0.25.
    if (s.totalSeconds > 0) s.share = s.app.seconds / s.totalSeconds;
    const Calendar calendar = environment_.calendar();
    s.trend = trendChart(Trend::buckets(s.selection, s.data->daily, s.data->segments, calendar),
                         s.selection.period,
                         kit::L("Time per %@", kit::L(bucketName(s.selection.period))), calendar);
    if (s.search.empty()) {
        // The first items of each group, made on the spot.
        filter_.cancel();
        s.shownSearch.clear();
        showGroups(s, s.data->breakdown.filtered("", kItemsPerGroup));
    } else {
        // The shown groups stay until the filter's result comes.
        FilterKey key{s.search, s.data.value};
        // The key holds the data pointer as well as the text. A new delivery with the same search
        // filters again.
        filter_.setKey(key, [key] { return key.data->breakdown.filtered(key.search, kItemsPerGroup); });
    }
    for (std::size_t i = 0; i < s.groups.size(); ++i) {
        auto& shown = s.groups[i];
        // A group without a key has no heading to toggle, so it is always open. Keyed groups
        // follow the flipped set.
        shown.expanded = !shown.group.key || isExpanded(s.expandedGroups, shown.group.id(),
                                                        defaultExpanded(i, s.shownSearch));
    }
    kit::publish(state_, std::move(s), [this] { emit changed(); });
}

}  // namespace kelto
