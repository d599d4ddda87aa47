/*
 * Keeps the tray's short text current for the chosen format. refresh decides whether a database
 * read is needed. If it is not, refresh cancels any pending read and clears the text; otherwise it
 * asks the coalesced reload for one. makeRead records the request in inFlight_ and returns a
 * closure run on the environment's thread pool. apply turns the result into text, and setText
 * signals only actual changes. Together format_ and inFlight_ tie each result to the refresh that
 * asked for it, so a result read for a format that has since changed is dropped.
 */
#include "menubar/menu_bar_title.h"

#include "core/log.h"
#include "menubar/today_figures.h"
#include "platform/user_defaults.h"
#include "projects/project_queries.h"
#include "storage/activity_queries.h"
#include "storage/app_database.h"
#include "tracking/tracking_engine.h"
#include "shell/kit/qt_text.h"

namespace kelto {

MenuBarTitle::MenuBarTitle(AppDatabase& database, TrackingEngine& tracking,
                           const platform::UserDefaults& defaults, kit::Environment environment,
                           QObject* parent)
    : QObject(parent),
      database_(database),
      tracking_(tracking),
      defaults_(defaults),
      environment_(std::move(environment)),
      reload_(
          this, [this] { return makeRead(); }, [this](Read read) { apply(std::move(read)); },
          [this](const std::string& error) {
              // On a failed read the error is logged and an empty result is applied for the format
              // in flight, so the title falls back to no text rather than keeping a stale one.
              if (inFlight_.format == MenuBarFormat::todayTotal) {
                  log("database")->error("Could not read today's activity: {}", error);
                  apply(std::vector<AppUsage>{});
              } else {
                  log("database")->error("Could not read the current project: {}", error);
                  apply(std::optional<std::string>{});
              }
          },
          &environment_.threadPool()) {
    timer_.setInterval(kRefreshPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &MenuBarTitle::refresh);
}

void MenuBarTitle::start() {
    if (started_) return;
    started_ = true;
    connect(&defaults_, &platform::UserDefaults::changed, this, [this] {
        // Only a change of the chosen format triggers a refresh; other preference changes are
        // ignored.
        if (format_ != TrackingPreferences::menuBarFormat(defaults_)) refresh();
    });
    // Every engine change refreshes at once, on top of the 30-second timer.
    for (auto signal : {&TrackingEngine::revisionChanged, &TrackingEngine::currentChanged,
                        &TrackingEngine::statusChanged}) {
        connect(&tracking_, signal, this, &MenuBarTitle::refresh);
    }
    timer_.start();
    refresh();
}

void MenuBarTitle::refresh() {
    const MenuBarFormat format = TrackingPreferences::menuBarFormat(defaults_);
    format_ = format;
    // Today's total needs a read only when the calendar gives today an interval; the project needs
    // one only while an activity is being tracked. Every other case, the icon format included,
    // clears the text.
    const bool needsRead =
        (format == MenuBarFormat::todayTotal &&
         environment_.calendar().dateInterval(CalendarUnit::day, environment_.now())) ||
        (format == MenuBarFormat::project &&
         tracking_.status().kind == TrackingStatus::Kind::tracking && tracking_.current());
    if (!needsRead) {
        // A read still under way is for a text that no longer applies.
        reload_.cancel();
        setText(std::nullopt);
        return;
    }
    reload_.request();
}

std::function<MenuBarTitle::Read()> MenuBarTitle::makeRead() {
    Request request;
    // format_ was set by the refresh that asked for this read.
    request.format = format_.value_or(MenuBarFormat::icon);
    request.today = environment_.calendar().dateInterval(CalendarUnit::day, environment_.now());
    if (const auto& current = tracking_.current()) request.segmentID = current->segmentID;
    inFlight_ = request;

    AppDatabase* database = &database_;
    if (request.format == MenuBarFormat::project) {
        // The closure copies the database pointer and the id rather than reading this object's
        // members, because it runs on another thread after this method returns.
        return [database, id = request.segmentID.value_or("")]() -> Read {
            return database->pool().read(
                [&](db::Connection& c) { return ProjectQueries::segmentProjectName(c, id); });
        };
    }
    return [database, request]() -> Read {
        // Without an interval for today the result is empty usage, and no query is run.
        if (!request.today) return std::vector<AppUsage>{};
        return database->pool().read([&](db::Connection& c) {
            return ActivityQueries::appUsage(c, *request.today, request.segmentID);
        });
    };
}

void MenuBarTitle::apply(Read read) {
    // A read for another format than the latest refresh's is stale.
    if (inFlight_.format != format_) return;
    if (auto* usage = std::get_if<std::vector<AppUsage>>(&read)) {
        // The figures count the running activity up to now; todayTotalTitle may give no text,
        // which leaves the icon alone.
        auto figures =
            todayFigures(std::move(*usage), inFlight_.today, tracking_.current(), environment_.now());
        auto title = todayTotalTitle(figures.totalSeconds);
        setText(title ? std::optional(kit::qtext(*title)) : std::nullopt);
    } else {
        const auto& name = std::get<std::optional<std::string>>(read);
        setText(name ? std::optional(kit::qtext(*name)) : std::nullopt);
    }
}

void MenuBarTitle::setText(std::optional<QString> text) {
    // Equal text emits nothing, so listeners hear only about actual changes.
    if (text == text_) return;
    text_ = std::move(text);
    emit textChanged();
}

std::function<std::shared_ptr<MenuBarTitle>(AppDatabase&, TrackingEngine&)> menuBarTitleStep(
    const platform::UserDefaults& defaults) {
    // defaults is captured by reference, so it must outlive the returned step.
    return [&defaults](AppDatabase& database, TrackingEngine& tracking) {
        auto title = std::make_shared<MenuBarTitle>(database, tracking, defaults);
        // Starting here means the title is armed and filled before the start-up receives it.
        title->start();
        return title;
    };
}

}  // namespace kelto
