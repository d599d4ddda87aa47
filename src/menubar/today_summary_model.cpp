/*
 * Keeps today's per-app figures. A background read through reload_ brings the stored rows and the
 * day they belong to. tick() merges those rows with the engine's current activity through
 * todayFigures, keeps the top kShownApps rows and publishes. Whether timer_ is running doubles as
 * the active flag: both setActive and the reload after an engine revision check timer_.isActive().
 */
#include "menubar/today_summary_model.h"

#include "core/log.h"
#include "storage/activity_queries.h"
#include "storage/app_database.h"
#include "tracking/tracking_engine.h"
#include "shell/kit/publish.h"

namespace kelto {

TodaySummaryModel::TodaySummaryModel(AppDatabase& database, TrackingEngine& tracking,
                                     kit::Environment environment, QObject* parent)
    : QObject(parent),
      database_(database),
      tracking_(tracking),
      environment_(std::move(environment)),
      today_(environment_.calendar().dateInterval(CalendarUnit::day, environment_.now())),
      reload_(
          this, [this] { return makeRead(); },
          [this](Read read) {
              // Rows and their day are replaced together, so tick clips the open activity to the
              // same day the rows came from.
              stored_ = std::move(read.usage);
              today_ = read.today;
              tick();
          },
          [this](const std::string& error) {
              // The live activity still shows; the next save tries again.
              log("database")->error("Could not read today's activity: {}", error);
              // On failure the stored rows are dropped and today_ is kept, so only the open
              // activity remains.
              stored_.clear();
              tick();
          },
          &environment_.threadPool()) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &TodaySummaryModel::tick);
    connect(&tracking_, &TrackingEngine::currentChanged, this, &TodaySummaryModel::tick);
    connect(&tracking_, &TrackingEngine::revisionChanged, this, [this] {
        // Revisions while inactive are ignored; the next setActive(true) reads anyway.
        if (timer_.isActive()) reload();
    });
    tick();
}

void TodaySummaryModel::setActive(bool active) {
    if (active == timer_.isActive()) return;
    if (active) {
        // The figures of the moment at once; the read brings the stored ones up to date.
        tick();
        timer_.start();
        reload();
    } else {
        timer_.stop();
        // Stopping also cancels any read still in flight.
        reload_.cancel();
    }
}

void TodaySummaryModel::reload() {
    // When the calendar gives no day interval for now, no read is requested.
    if (!environment_.calendar().dateInterval(CalendarUnit::day, environment_.now())) return;
    reload_.request();
}

std::function<TodaySummaryModel::Read()> TodaySummaryModel::makeRead() {
    auto today = environment_.calendar().dateInterval(CalendarUnit::day, environment_.now());
    // The open segment is added live, so a copy the engine already flushed is left out.
    std::optional<std::string> open;
    // The open segment's ID goes to the query so it is excluded; todayFigures adds that segment
    // live instead.
    if (const auto& current = tracking_.current()) open = current->segmentID;
    AppDatabase* database = &database_;
    // The job captures only a pointer and values, because it runs on the pool; a missing day
    // becomes an empty DateInterval.
    return [database, today = today.value_or(DateInterval{}), open] {
        return Read{database->pool().read([&](db::Connection& c) {
                        return ActivityQueries::appUsage(c, today, open);
                    }),
                    today};
    };
}

void TodaySummaryModel::tick() {
    auto figures = todayFigures(stored_, today_, tracking_.current(), environment_.now());
    State next;
    next.totalSeconds = figures.totalSeconds;
    // The total is taken before trimming, so it covers every app. For example, with five apps all
    // five count toward totalSeconds, but only three rows stay.
    if (figures.rows.size() > kShownApps) figures.rows.resize(kShownApps);
    next.top = std::move(figures.rows);
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
