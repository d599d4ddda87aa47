/*
 * Computes the popover's top line from the tracking engine and refreshes it every second while the
 * popover is shown. tick reads the engine's status and current activity, passes them with the
 * clock's time to the static at function, and hands the result to publish with changed as the
 * notification. Engine signals call tick whether or not the timer runs.
 */
#include "menubar/current_activity_model.h"

#include "shell/kit/formatting.h"
#include "shell/kit/qt_text.h"
#include "menubar/tracking_status_presentation.h"
#include "tracking/tracking_engine.h"
#include "shell/kit/publish.h"

namespace kelto {

CurrentActivityModel::CurrentActivityModel(TrackingEngine& tracking, kit::Environment environment,
                                           QObject* parent)
    : QObject(parent), tracking_(tracking), environment_(std::move(environment)) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &CurrentActivityModel::tick);
    connect(&tracking_, &TrackingEngine::statusChanged, this, &CurrentActivityModel::tick);
    connect(&tracking_, &TrackingEngine::currentChanged, this, &CurrentActivityModel::tick);
    // The state is filled before any view reads it.
    tick();
}

void CurrentActivityModel::setActive(bool active) {
    // A repeated call with the same value does nothing, so the clock is not restarted.
    if (active == timer_.isActive()) return;
    if (active) {
        // Ticking before starting shows a fresh elapsed time at once, rather than one up to a
        // second old.
        tick();
        timer_.start();
    } else {
        timer_.stop();
    }
}

void CurrentActivityModel::tick() {
    auto next = at(tracking_.status(), tracking_.current(), environment_.now(), environment_.calendar());
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

CurrentActivityModel::State CurrentActivityModel::at(const TrackingStatus& status,
                                                     const std::optional<CurrentActivity>& current,
                                                     Date now, const Calendar& calendar) {
    State state;
    // A tracking status without a current activity falls through to the status sentence below.
    if (status.kind == TrackingStatus::Kind::tracking && current) {
        state.kind = State::Kind::activity;
        state.appID = current->appID;
        state.appName = kit::qtext(current->appName);
        if (current->title) state.title = kit::qtext(*current->title);
        // The elapsed time runs from the activity's start to now, so each tick moves it on by
        // about a second.
        state.elapsed = kit::format::duration(secondsBetween(current->startedAt, now));
        return state;
    }
    if (status.kind == TrackingStatus::Kind::outsideWorkHours) {
        state.kind = State::Kind::hidden;
        return state;
    }
    auto words = presentation(status, now, calendar);
    state.message = words.message;
    state.symbol = words.systemImage;
    return state;
}

}  // namespace kelto
