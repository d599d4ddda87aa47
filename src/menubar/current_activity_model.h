#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <string>

#include "shell/kit/environment.h"
#include "tracking/tracking_status.h"

namespace kelto {

class TrackingEngine;

// The top of the popover: the activity being recorded with its running clock, or the status
// sentence. The clock ticks every second while active and reads no database.
class CurrentActivityModel : public QObject {
    Q_OBJECT
public:
    struct State {
        enum class Kind {
            // The app, its window title and the elapsed time.
            activity,
            // The status sentence with its symbol.
            message,
            // Outside work hours the notice speaks instead.
            hidden,
        };
        Kind kind = Kind::message;
        std::string appID;
        QString appName;
        std::optional<QString> title;
        QString elapsed;
        QString message;
        const char* symbol = "";
        bool operator==(const State&) const = default;
    };

    CurrentActivityModel(TrackingEngine& tracking, kit::Environment environment = {},
                         QObject* parent = nullptr);

    const State& state() const { return state_; }
    // Runs the one-second clock while the popover is open.
    void setActive(bool active);
    // One step of the clock.
    void tick();

    static State at(const TrackingStatus& status, const std::optional<CurrentActivity>& current,
                    Date now, const Calendar& calendar);

signals:
    void changed();

private:
    TrackingEngine& tracking_;
    kit::Environment environment_;
    QTimer timer_;
    State state_;
};

}  // namespace kelto
