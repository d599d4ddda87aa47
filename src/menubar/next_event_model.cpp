/*
 * Keeps the fetched calendar events and picks from them the event under way or coming up next,
 * along with its timing text. While it is active, one QTimer refetches the window of time around
 * now and another redraws the choice. Each fetch restarts the fetch timer, so a calendar change
 * pushes the next periodic fetch back. Deactivating stops both timers and the pending fetch, while
 * the events already fetched stay for the next opening.
 */
#include "menubar/next_event_model.h"

#include <cmath>
#include <cstdint>

#include "calendar/calendar_service.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/publish.h"

namespace kelto {

using kit::L;

NextEventModel::NextEventModel(CalendarService& calendar, kit::Environment environment, QObject* parent)
    : QObject(parent),
      calendar_(calendar),
      environment_(std::move(environment)),
      fetched_(
          [this](const DateInterval& interval, auto deliver, auto) -> std::shared_ptr<void> {
              // Results arrive through `deliver` and go into the second lambda, which stores them
              // and redraws.
              calendar_.events(interval, this, deliver);
              return nullptr;
          },
          [this](std::vector<CalendarEvent> events) {
              events_ = std::move(events);
              redraw();
          }) {
    fetchTimer_.setInterval(kFetchPeriodMs);
    redrawTimer_.setInterval(kRedrawPeriodMs);
    connect(&fetchTimer_, &QTimer::timeout, this, &NextEventModel::fetch);
    connect(&redrawTimer_, &QTimer::timeout, this, &NextEventModel::redraw);
    connect(&calendar_, &CalendarService::revisionChanged, this, [this] {
        // A change fetches at once and starts the ten minutes anew.
        if (fetchTimer_.isActive()) fetch();
    });
}

void NextEventModel::setActive(bool active) {
    // The redraw timer doubles as the active flag, so a repeated call with the same value does
    // nothing.
    if (active == redrawTimer_.isActive()) return;
    if (active) {
        // What was fetched at an earlier opening is redrawn for now at once: a meeting that
        // has ended goes before the fetch returns.
        redraw();
        redrawTimer_.start();
        fetch();
    } else {
        redrawTimer_.stop();
        fetchTimer_.stop();
        fetched_.stop();
    }
}

void NextEventModel::fetch() {
    fetchTimer_.start();
    fetched_.restart(fetchInterval(environment_.now()));
}

void NextEventModel::redraw() {
    const Date now = environment_.now();
    State next;
    // Only events within 86400 seconds, one day, of now can be chosen.
    next.event = CalendarEvent::next(events_, now, 86400);
    if (next.event) next.timing = timing(*next.event, now, environment_.calendar());
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

DateInterval NextEventModel::fetchInterval(Date now) {
    // For example, with now at T the window runs from T − 3600 to T + 86400, an hour back and a
    // day ahead.
    const Date start = now - 3600.0;
    return {start, start + 90000.0};
}

QString NextEventModel::timing(const CalendarEvent& event, Date now, const Calendar& calendar) {
    const double seconds = secondsBetween(now, event.start);
    // Zero, a negative value or NaN all give "now", which covers an event already under way.
    if (!(seconds > 0)) return L("now");
    // The minutes are rounded up: 61 seconds gives "in 2 min", and 3541 seconds rounds to 60 and
    // falls through to the time of day.
    const double minutes = std::ceil(seconds / 60);
    if (minutes <= 59) return L("in %lld min", static_cast<std::int64_t>(minutes));
    // The next midnight by calendar day: a day with a daylight-saving change is not 24 hours.
    const auto endOfToday = startOfNextDay(now, calendar);
    // When the calendar cannot place the next midnight, the weekday form is used.
    if (endOfToday && event.start < *endOfToday) {
        return kit::format::shortTime(event.start, calendar);
    }
    return kit::format::weekdayAndTime(event.start, calendar);
}

}  // namespace kelto
