/*
 * Drives the sheet that deletes recorded activity between two calendar days. Its State holds the
 * chosen days, an optional count of what would be erased and the counting and deleting flags, and
 * every change goes through apply(), which publishes it and emits changed(). prepareDeletion()
 * counts in the background and then emits confirmationReady() for confirmationMessage() to word.
 * deleteRange() starts eraseInBackground while a timer polls the stored erasure job for progress.
 * The erasure's listener stops the timer, records any error and emits finished(), and can also
 * pass the outcome to a receiver set with reportTo().
 */
#include "settings/delete_range_model.h"

#include "core/date_format.h"
#include "core/day_key.h"
#include "db/query.h"
#include "settings/delete_range_task.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/publish.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/run_in_background.h"
#include "storage/app_database.h"
#include "storage/data_maintenance_job.h"

namespace kelto {
namespace {

using kit::L;

// Shared by finished() and the reportTo() receiver, so both show the same text.
QString resultText(std::int64_t count) {
    return L("Deleted %lld segments.", count);
}

// How often a running deletion's progress is read.
constexpr int kProgressIntervalMs = 500;

// The live segments that started in the interval, as the deletion takes them, and their time.
DeleteRangeModel::Amount amountIn(db::Connection& db, const DateInterval& interval) {
    // Segments are picked by start alone, so one that began before the interval and ends inside it
    // is not counted. TOTAL yields 0.0 when no row matches, and MAX clamps a segment whose end
    // lies before its start to zero seconds.
    auto query = db::prepare(db,
                             "SELECT COUNT(*), TOTAL(MAX(ended_at - started_at, 0)) "
                             "FROM activity_segment WHERE deleted = 0 AND started_at >= ? "
                             "AND started_at < ?",
                             secondsSince1970(interval.start), secondsSince1970(interval.end));
    query.executeStep();
    return {query.getColumn(0).getInt64(), query.getColumn(1).getDouble()};
}

// Noon is on the day whatever the clock changes do at its ends.
Date noonOf(QDate day, const Calendar& calendar) {
    return calendar.date(day.year(), day.month(), day.day(), 12);
}

}  // namespace

QDate calendarDay(Date date, const Calendar& calendar) {
    const auto c = calendar.components(date);
    return QDate(c.year, c.month, c.day);
}

DateInterval deletionInterval(QDate from, QDate to, const Calendar& calendar) {
    // The start of the first day up to the start of the day after the last, so from = to = day D
    // gives [D 00:00, D+1 00:00).
    const Date start = calendar.startOfDay(noonOf(from, calendar));
    const Date end =
        calendar.adding(CalendarUnit::day, 1, calendar.startOfDay(noonOf(to, calendar)));
    // If the days come out reversed, the interval is empty at start rather than negative.
    return {start, end < start ? start : end};
}

DeleteRangeModel::DeleteRangeModel(AppDatabase& database, TrackingEngine* tracking,
                                   kit::Environment environment, QObject* parent)
    : QObject(parent),
      database_(database),
      tracking_(tracking),
      environment_(std::move(environment)) {
    const Calendar calendar = environment_.calendar();
    const Date now = environment_.now();
    // today is fixed when the model is made, and it caps every later setTo().
    state_.today = calendarDay(now, calendar);
    state_.to = state_.today;
    // The default range spans eight calendar days, a week back up to and including today.
    state_.from = state_.today.addDays(-7);
    // One thread for progress reads, together with readingProgress_, keeps the polls from piling
    // up behind a slow read.
    progressPool_.setMaxThreadCount(1);
    progressTimer_.setInterval(kProgressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, &DeleteRangeModel::readProgress);
}

QString DeleteRangeModel::confirmationMessage() const {
    const Calendar calendar = environment_.calendar();
    auto text = [&](QDate day) {
        return kit::qtext(DateFormat::skeleton(noonOf(day, calendar), "yMMMd", calendar));
    };
    const QString days = L("%@ to %@", text(state_.from), text(state_.to));
    if (!state_.amount) return days;
    if (state_.amount->segments == 0) {
        return days + QStringLiteral("\n\n") + L("Nothing was recorded on these days.");
    }
    return days + QStringLiteral("\n\n") +
           L("%lld recorded segments, %@ of activity, are erased.", state_.amount->segments,
             kit::format::duration(state_.amount->seconds));
}

void DeleteRangeModel::apply(State next) {
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

void DeleteRangeModel::setFrom(QDate day) {
    if (!day.isValid()) return;
    State next = state_;
    // from never passes to, so the range can't invert.
    next.from = std::min(day, next.to);
    apply(std::move(next));
}

void DeleteRangeModel::setTo(QDate day) {
    if (!day.isValid()) return;
    State next = state_;
    // to stays between from and today; with from three days back, a day in the future becomes
    // today and an earlier day becomes from.
    next.to = std::clamp(day, next.from, next.today);
    apply(std::move(next));
}

void DeleteRangeModel::reportTo(QObject* receiver, Report report) {
    reportReceiver_ = receiver;
    report_ = std::move(report);
}

void DeleteRangeModel::prepareDeletion() {
    // Guards against a second count or a count during deletion.
    if (state_.counting || state_.deleting) return;
    // What was recorded up to now, as the deletion would take it now.
    DateInterval interval = deletionInterval(state_.from, state_.to, environment_.calendar());
    const Date now = environment_.now();
    // Cuts the end to now but never below the start, so a range ending today counts only up to
    // this moment.
    if (now < interval.end) interval.end = interval.start < now ? now : interval.start;
    State counting = state_;
    counting.counting = true;
    apply(std::move(counting));
    // Both the result and the error handler call this copy, so the flag is cleared and
    // confirmationReady() is emitted either way.
    auto counted = [this](std::optional<Amount> amount) {
        State next = state_;
        next.counting = false;
        next.amount = amount;
        apply(std::move(next));
        emit confirmationReady();
    };
    kit::runInBackground(
        this, environment_.threadPool(),
        [database = &database_, interval] {
            return database->pool().read(
                [&](db::Connection& db) { return amountIn(db, interval); });
        },
        [counted](Amount amount) { counted(amount); },
        {.message = "Could not count the activity to delete",
         .category = "privacy",
         // The confirmation then names the days alone.
         .handler = [counted](const std::string&) { counted(std::nullopt); }});
}

void DeleteRangeModel::readProgress() {
    // Skips the tick when no deletion runs or the previous read has not returned.
    if (!state_.deleting || readingProgress_) return;
    readingProgress_ = true;
    kit::runInBackground(
        this, progressPool_,
        [database = &database_] {
            return database->pool().read([](db::Connection& db) -> std::optional<std::int64_t> {
                // No stored range job yields nullopt, which the result handler ignores.
                auto job = ErasureJobs::load(ErasureJobs::keyOf(ErasureJob::Kind::range), db);
                if (!job) return std::nullopt;
                return job->removed;
            });
        },
        [this](std::optional<std::int64_t> removed) {
            readingProgress_ = false;
            // Progress only grows, and a read that returns after the deletion ended is dropped.
            if (!removed || !state_.deleting || *removed <= state_.removed) return;
            State next = state_;
            next.removed = *removed;
            apply(std::move(next));
        },
        {.message = "Could not read how far the deletion is",
         .category = "privacy",
         .handler = [this](const std::string&) { readingProgress_ = false; }});
}

void DeleteRangeModel::deleteRange() {
    if (state_.deleting) return;
    // The days mean the calendar of this moment, also when the zone changed since the sheet
    // opened.
    const DataMaintenance::Erasure erasure{
        .interval = deletionInterval(state_.from, state_.to, environment_.calendar()),
        .days = DayRange{DayKey::format(state_.from.year(), state_.from.month(), state_.from.day()),
                         DayKey::format(state_.to.year(), state_.to.month(), state_.to.day())},
        .before = environment_.now()};
    State busy = state_;
    busy.deleting = true;
    // Reset so that the growth check in readProgress() starts from zero and not from an earlier
    // deletion.
    busy.removed = 0;
    apply(std::move(busy));
    // Polling runs until the first listener stops it on the outcome.
    progressTimer_.start();
    std::vector<ErasureListener> listeners{{this, [this](const ErasureOutcome& outcome) {
                                                progressTimer_.stop();
                                                State next = state_;
                                                next.deleting = false;
                                                // An error is shown only when no count came back; a
                                                // count takes priority.
                                                if (!outcome.count && !outcome.error.empty()) {
                                                    next.errorMessage = outcome.error;
                                                }
                                                apply(std::move(next));
                                                if (outcome.count) {
                                                    emit finished(resultText(*outcome.count));
                                                }
                                            }}};
    // The report listener is added only when both a receiver and a callback were set. The callback
    // is copied in, so a later reportTo() doesn't change this run.
    if (reportReceiver_ && report_) {
        listeners.push_back({reportReceiver_, [report = report_](const ErasureOutcome& outcome) {
                                 if (outcome.count) {
                                     // The second argument is false for a result and true for an
                                     // error message.
                                     report(resultText(*outcome.count), false);
                                 } else if (!outcome.error.empty()) {
                                     report(kit::qtext(outcome.error), true);
                                 }
                             }});
    }
    eraseInBackground(database_, tracking_, erasure, environment_.threadPool(),
                      std::move(listeners));
}

}  // namespace kelto
