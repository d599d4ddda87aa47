#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

#include "core/calendar_event.h"
#include "shell/kit/environment.h"
#include "shell/kit/observed_value.h"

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

    NextEventModel(CalendarService& calendar, kit::Environment environment = {}, QObject* parent = nullptr);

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
    kit::Environment environment_;
    QTimer fetchTimer_;
    QTimer redrawTimer_;
    std::vector<CalendarEvent> events_;
    // The list of the last fetch's interval; one of an earlier fetch is dropped.
    kit::ObservedValue<DateInterval, std::vector<CalendarEvent>> fetched_;
    State state_;
};

}  // namespace kelto
