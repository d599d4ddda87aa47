#include "menubar/pause_menu_model.h"

#include "tracking/tracking_engine.h"

namespace kelto {

PauseMenuModel::PauseMenuModel(TrackingEngine& tracking, ModelClock clock, QObject* parent)
    : QObject(parent), tracking_(tracking), clock_(std::move(clock)) {
    state_.paused = tracking_.pausedUntil().has_value();
    connect(&tracking_, &TrackingEngine::pausedUntilChanged, this, [this] {
        set({tracking_.pausedUntil().has_value(), state_.expanded});
    });
}

void PauseMenuModel::toggleExpanded() {
    set({state_.paused, !state_.expanded});
}

void PauseMenuModel::pause(PauseChoice choice) {
    set({state_.paused, false});
    tracking_.pause(pauseEnd(choice, clock_.now(), clock_.calendar()));
}

void PauseMenuModel::resume() {
    set({state_.paused, false});
    tracking_.resume();
}

void PauseMenuModel::set(State state) {
    if (state == state_) return;
    state_ = state;
    emit changed();
}

}  // namespace kelto
