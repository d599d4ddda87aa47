/*
 * Keeps the selected period's report loaded and current. report_ runs one database observation per
 * ReloadKey, loading ReportData and its PreparedReport and delivering them on the GUI thread. Each
 * value replaces the state and calls adjust, which fetches the interval's calendar events and asks
 * adjustment_ to compute the meeting adjustment on the thread pool; the result retotals the
 * prepared report. values_ counts report values so that event lists for an older one are dropped.
 * Every change goes through update, which publishes the whole State.
 */
#include "mainwindow/reports/reports_screen_model.h"

#include "calendar/calendar_service.h"
#include "core/error_text.h"
#include "core/user_locale.h"
#include "core/log.h"
#include "db/observation.h"
#include "reporting/meeting_adjustment.h"
#include "shell/kit/gui_executor.h"
#include "shell/kit/preferences.h"
#include "shell/kit/publish.h"
#include "shell/ui_preferences.h"
#include "storage/app_database.h"

namespace kelto {

ReportsScreenModel::ReportsScreenModel(AppDatabase& database, CalendarService* calendar,
                                       kit::Preferences& preferences, kit::Environment environment,
                                       QObject* parent)
    : QObject(parent),
      database_(database),
      calendarService_(calendar),
      preferences_(preferences),
      environment_(std::move(environment)),
      report_(
          [this](const ReloadKey& key, auto deliver, auto fail) {
              // One calendar for the whole run; the clock is read at every fetch.
              return std::make_shared<db::Observation>(database_.observe(
                  [selection = key.selection, calendar = environment_.calendar(),
                   numbers = UserLocale::numbers(), now = environment_.now,
                   pool = &database_.pool()](db::Connection& db) {
                      ReportData data = ReportQueries::load(db, selection, now(), calendar, pool);
                      PreparedReport prepared =
                          PreparedReport::make(data, selection, calendar, numbers);
                      return Loaded{.data = std::move(data), .prepared = std::move(prepared)};
                  },
                  kit::guiExecutor(this), [deliver](const Loaded& loaded) { deliver(loaded); },
                  fail));
          },
          [this](Loaded loaded) {
              // Counted before adjust runs, so an event list still on its way for the previous
              // value is dropped.
              ++values_;
              State next = state_;
              next.data = std::move(loaded.data);
              next.prepared = std::move(loaded.prepared);
              update(std::move(next));
              // Called after the update: the new totals show at once, and the adjustment retotals
              // them when it arrives.
              adjust();
          },
          [this](const std::string& error) {
              log("database")->error("Could not load the report: {}", error);
              ++values_;
              adjustment_.cancel();
              State next = state_;
              // A failure still counts as a value: an empty, loaded report replaces the shown one,
              // so the screen leaves its busy page.
              next.data = ReportData{};
              next.data.isLoaded = true;
              next.prepared = PreparedReport::make(next.data, next.selection,
                                                   environment_.calendar(), UserLocale::numbers());
              update(std::move(next));
          }),
      adjustment_(
          this,
          [this]() -> std::function<std::optional<ProjectSeconds>()> {
              // Reads adjustmentInputs_, which adjust sets just before each request; the job holds
              // its own copy of the events and the interval.
              return [database = &database_, inputs = *adjustmentInputs_,
                      calendar = environment_.calendar()] {
                  return adjustment(*database, inputs.events, inputs.interval, calendar);
              };
          },
          [this](std::optional<ProjectSeconds> adjustment) {
              State next = state_;
              next.data.meetingAdjustment = std::move(adjustment);
              // The prepared report is retotalled from the data with its new adjustment, without a
              // new load.
              next.prepared.retotal(next.data);
              update(std::move(next));
          },
          [](const std::string& error) {
              log("database")->error("Could not compute the meeting adjustment: {}", error);
          },
          &environment_.threadPool()) {
    // Each of these calls reload, which restarts the run only when the key it builds differs from
    // the running one.
    preferences_.onChange(UIPreferences::countMeetings, this, [this] { reload(); });
    if (calendarService_) {
        connect(calendarService_, &CalendarService::revisionChanged, this, [this] { reload(); });
        connect(calendarService_, &CalendarService::accessChanged, this, [this] { reload(); });
    }
}

ReportsScreenModel::~ReportsScreenModel() = default;

std::optional<ProjectSeconds> ReportsScreenModel::adjustment(
    AppDatabase& database, const std::vector<CalendarEvent>& events, const DateInterval& interval,
    const Calendar& calendar) {
    const auto rules = database.rules().current();
    std::vector<StatSegment> segments;
    try {
        segments = database.pool().read(
            [&](db::Connection& db) { return ReportQueries::statSegments(db, interval); });
    } catch (...) {
        // Meetings added without the tracked time they overlap would count that time twice.
        log("database")
            ->error("Could not read the activity for the meeting adjustment: {}",
                    currentErrorText());
        return std::nullopt;
    }
    return meetingAdjustment(events, *rules, segments, calendar, interval);
}

ReportsScreenModel::ReloadKey ReportsScreenModel::currentKey() const {
    // A destroyed service reads as null through the QPointer and gives revision 0, the same as
    // having no service.
    return {state_.selection, preferences_.value(UIPreferences::countMeetings),
            calendarService_ ? calendarService_->revision() : 0};
}

void ReportsScreenModel::setSelection(const PeriodSelection& selection) {
    // started_ lets the very first call through even when the selection equals the default one.
    if (started_ && selection == state_.selection) return;
    started_ = true;
    State next = state_;
    next.selection = selection;
    // Published before the reload, so the new selection is in state while the old report is still
    // shown.
    update(std::move(next));
    reload();
}

void ReportsScreenModel::reload() {
    if (!started_) return;
    const ReloadKey key = currentKey();
    // A run with the same key is kept, because its observation already loads again after each
    // commit.
    if (report_.key() == key) return;
    // The shown report stays until the new run's first value replaces it.
    ++values_;
    adjustment_.cancel();
    report_.restart(key);
}

void ReportsScreenModel::adjust() {
    // Needs a run whose key counts meetings and an authorized calendar; otherwise any pending
    // adjustment is cancelled.
    const bool counts = report_.key() && report_.key()->countsMeetings;
    if (!counts || !calendarService_ || !calendarService_->isAuthorized()) {
        adjustment_.cancel();
        return;
    }
    const DateInterval interval = state_.selection.interval(environment_.calendar());
    calendarService_->events(
        interval, this,
        [this, value = values_, interval](const std::vector<CalendarEvent>& events) {
            // values_ has moved on when a newer value, a failure or a reload came first; these
            // events then belong to an older report.
            if (value != values_) return;
            adjustmentInputs_ = AdjustmentInputs{events, interval};
            adjustment_.request();
        });
}

void ReportsScreenModel::update(State next) {
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
