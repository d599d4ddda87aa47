/*
 * Keeps whether a pause runs and whether the choice list is open. It takes the pause flag from
 * TrackingEngine at construction and at each pausedUntilChanged. Pausing and resuming close the
 * list first and only then call the engine, and the flag itself changes only through the engine's
 * signal.
 */
#include "menubar/pause_menu_model.h"

#include "tracking/tracking_engine.h"
#include "shell/kit/publish.h"

namespace kelto {

PauseMenuModel::PauseMenuModel(TrackingEngine& tracking, kit::Environment environment, QObject* parent)
    : QObject(parent), tracking_(tracking), environment_(std::move(environment)) {
    state_.paused = tracking_.pausedUntil().has_value();
    // The engine's change keeps the list open or closed as it was.
    connect(&tracking_, &TrackingEngine::pausedUntilChanged, this, [this] {
        set({tracking_.pausedUntil().has_value(), state_.expanded});
    });
}

void PauseMenuModel::toggleExpanded() {
    set({state_.paused, !state_.expanded});
}

void PauseMenuModel::collapse() {
    set({state_.paused, false});
}

void PauseMenuModel::pause(PauseChoice choice) {
    set({state_.paused, false});
    // The end is computed from the environment's clock and calendar at the moment of the click.
    tracking_.pause(pauseEnd(choice, environment_.now(), environment_.calendar()));
}

void PauseMenuModel::resume() {
    set({state_.paused, false});
    tracking_.resume();
}

void PauseMenuModel::set(State state) {
    // Every state change goes through here, so changed is emitted in one place only, through
    // kit::publish.
    kit::publish(state_, std::move(state), [this] { emit changed(); });
}

}  // namespace kelto
