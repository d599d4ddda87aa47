#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/calendar_event.h"
#include "menubar/model_clock.h"

namespace kelto {

class CalendarService;

// The event under way or starting next within 24 hours, with its timing text. Events are
// fetched from an hour ago to a day ahead every ten minutes and at each calendar change; the
// choice and its text are redrawn every 30 seconds from the fetched list.
class NextEventModel : public QObject {
    Q_OBJECT
public:
    struct State {
        std::optional<CalendarEvent> event;
        // "now", "in 5 min", the time of day, or the weekday and time.
        QString timing;
        bool operator==(const State&) const = default;
    };

    static constexpr int kFetchPeriodMs = 600 * 1000;
    static constexpr int kRedrawPeriodMs = 30 * 1000;

    NextEventModel(CalendarService& calendar, ModelClock clock = {}, QObject* parent = nullptr);

    const State& state() const { return state_; }
    // Fetches at once and keeps fetching and redrawing while the popover is open.
    void setActive(bool active);
    void fetch();
    void redraw();

    // From one hour before `now` to 24 hours after it.
    static DateInterval fetchInterval(Date now);
    static QString timing(const CalendarEvent& event, Date now, const Calendar& calendar);

signals:
    void changed();

private:
    CalendarService& calendar_;
    ModelClock clock_;
    QTimer fetchTimer_;
    QTimer redrawTimer_;
    std::vector<CalendarEvent> events_;
    // Raised by each fetch; a list from an older fetch is dropped.
    std::uint64_t generation_ = 0;
    State state_;
};

}  // namespace kelto
