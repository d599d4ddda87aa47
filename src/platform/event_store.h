#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/date.h"

namespace kelto::platform {

// Whether the program may read the user's calendars.
enum class CalendarAuthorization { notDetermined, granted, denied, restricted };

// One calendar that holds events.
struct EventCalendar {
    std::string id;
    std::string title;
    // The account the calendar belongs to; none for a calendar without one.
    std::optional<std::string> sourceTitle;
    // sRGB channels as the calendar gives them; they may lie outside 0...1.
    std::optional<Rgb> color;
    // The generated calendar of contacts' birthdays.
    bool isBirthday = false;

    bool operator==(const EventCalendar&) const = default;
};

// One occurrence of an event: a repeating event yields one per occurrence.
struct StoredEvent {
    // The event's own identifier, shared by its occurrences; none when the event has none.
    std::optional<std::string> eventIdentifier;
    // An identifier the store always has, for events without their own.
    std::string calendarItemIdentifier;
    std::string calendarID;
    std::optional<std::string> title;
    Date start;
    Date end;
    bool isAllDay = false;
    std::optional<std::string> location;
    std::optional<std::string> url;
    bool cancelled = false;

    bool operator==(const StoredEvent&) const = default;
};

// The user's calendars, read-only. Lives on the GUI thread; `calendars()` and `events()` are
// safe from any thread, so event reads can run off the GUI thread.
class EventStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual CalendarAuthorization authorization() const = 0;
    // Asks the user for access; `done` runs on the GUI thread with an error text when the
    // request itself failed.
    virtual void requestAccess(std::function<void(std::optional<std::string> error)> done) = 0;
    // Shows the place where the user grants access or manages the calendars.
    virtual void openSettings() = 0;

    // The event calendars, in the store's order.
    virtual std::vector<EventCalendar> calendars() const = 0;
    // The occurrences of the given calendars that overlap the interval, in no set order. A read
    // ends early, with what it has, once `stop` is requested.
    virtual std::vector<StoredEvent> events(const DateInterval& interval,
                                            const std::vector<std::string>& calendarIDs,
                                            std::stop_token stop = {}) const = 0;

signals:
    // Calendars or events may have changed.
    void changed();
};

}  // namespace kelto::platform
