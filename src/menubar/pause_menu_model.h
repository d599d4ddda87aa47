#pragma once

#include <QObject>

#include "shell/kit/environment.h"
#include "menubar/pause_choice.h"

namespace kelto {

class TrackingEngine;

// Pauses tracking for a while or until resumed, and resumes a running pause.
class PauseMenuModel : public QObject {
    Q_OBJECT
public:
    struct State {
        // A pause runs (even one past its end that the engine has not cleared yet): the menu
        // is the single "Resume Tracking" row.
        bool paused = false;
        // The list of pause choices is open.
        bool expanded = false;
        bool operator==(const State&) const = default;
    };

    PauseMenuModel(TrackingEngine& tracking, kit::Environment environment = {}, QObject* parent = nullptr);

    const State& state() const { return state_; }

    void toggleExpanded();
    // Closes the list of choices.
    void collapse();
    // Closes the list, then pauses until the choice's end.
    void pause(PauseChoice choice);
    void resume();

signals:
    void changed();

private:
    void set(State state);

    TrackingEngine& tracking_;
    kit::Environment environment_;
    State state_;
};

}  // namespace kelto
