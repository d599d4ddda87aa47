#include "settings/delete_range_model.h"

#include "core/date_format.h"
#include "core/day_key.h"
#include "settings/delete_range_task.h"
#include "shell/kit/localization.h"
#include "shell/kit/publish.h"
#include "shell/kit/qt_text.h"

namespace kelto {
namespace {

using kit::L;

QString resultText(std::int64_t count) {
    return L("Deleted %lld segments.", count);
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
    const Date start = calendar.startOfDay(noonOf(from, calendar));
    const Date end =
        calendar.adding(CalendarUnit::day, 1, calendar.startOfDay(noonOf(to, calendar)));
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
    state_.today = calendarDay(now, calendar);
    state_.to = state_.today;
    state_.from = state_.today.addDays(-7);
}

QString DeleteRangeModel::confirmationMessage() const {
    const Calendar calendar = environment_.calendar();
    auto text = [&](QDate day) {
        return kit::qtext(DateFormat::skeleton(noonOf(day, calendar), "yMMMd", calendar));
    };
    return L("%@ to %@", text(state_.from), text(state_.to));
}

void DeleteRangeModel::apply(State next) {
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

void DeleteRangeModel::setFrom(QDate day) {
    if (!day.isValid()) return;
    State next = state_;
    next.from = std::min(day, next.to);
    apply(std::move(next));
}

void DeleteRangeModel::setTo(QDate day) {
    if (!day.isValid()) return;
    State next = state_;
    next.to = std::clamp(day, next.from, next.today);
    apply(std::move(next));
}

void DeleteRangeModel::reportTo(QObject* receiver, Report report) {
    reportReceiver_ = receiver;
    report_ = std::move(report);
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
    apply(std::move(busy));
    std::vector<ErasureListener> listeners{{this, [this](const ErasureOutcome& outcome) {
                                                State next = state_;
                                                next.deleting = false;
                                                if (!outcome.count && !outcome.error.empty()) {
                                                    next.errorMessage = outcome.error;
                                                }
                                                apply(std::move(next));
                                                if (outcome.count) {
                                                    emit finished(resultText(*outcome.count));
                                                }
                                            }}};
    if (reportReceiver_ && report_) {
        listeners.push_back({reportReceiver_, [report = report_](const ErasureOutcome& outcome) {
                                 if (outcome.count) {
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
