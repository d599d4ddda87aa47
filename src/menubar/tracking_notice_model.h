#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

#include "shell/kit/environment.h"
#include "tracking/tracking_status.h"

namespace kelto {

class TrackingEngine;

// The card that explains why nothing is recorded outside work hours and offers to record for
// an hour anyway, or says until when such an hour runs and offers to stop it.
class TrackingNoticeModel : public QObject {
    Q_OBJECT
public:
    struct State {
        enum class Card { none, outsideWorkHours, trackingAnyway };
        Card card = Card::none;
        QString sentence;
        const char* symbol = "";
        // "Track Anyway for 1 Hour" or "Stop".
        QString button;
        bool operator==(const State&) const = default;
    };

    TrackingNoticeModel(TrackingEngine& tracking, kit::Environment environment = {}, QObject* parent = nullptr);

    const State& state() const { return state_; }
    // The card's button: track anyway for an hour, or stop doing so.
    void press();
    // Works the card out anew for the time now ("tomorrow" becomes "today" after midnight);
    // also done at each day boundary.
    void refresh();

    // The card of an engine state at `now`.
    static State card(const TrackingStatus& status, const std::optional<Date>& pausedUntil,
                      const std::optional<Date>& trackAnywayUntil, Date now,
                      const Calendar& calendar);
    // When tracking starts again, as seen from `now`: "at 9:00 AM", "tomorrow at 9:00 AM" or
    // "Mon at 9:00 AM".
    static QString describe(Date date, Date now, const Calendar& calendar);

signals:
    void changed();

private:
    TrackingEngine& tracking_;
    kit::Environment environment_;
    QTimer dayBoundary_;
    State state_;
};

}  // namespace kelto
