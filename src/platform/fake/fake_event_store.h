#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "platform/event_store.h"

namespace kelto::platform {

// An event store that tests fill and drive by hand. Event reads count themselves and can be
// held up by a hook that runs on the reading thread.
class FakeEventStore : public EventStore {
    Q_OBJECT
public:
    using EventStore::EventStore;

    CalendarAuthorization authorization() const override;
    void requestAccess(std::function<void(std::optional<std::string>)> done) override;
    void openSettings() override { ++settingsOpened; }
    std::vector<EventCalendar> calendars() const override;
    std::vector<StoredEvent> events(const DateInterval& interval,
                                    const std::vector<std::string>& calendarIDs,
                                    std::stop_token stop = {}) const override;

    void setAuthorization(CalendarAuthorization value);
    // What the next access request answers: the new authorization and an optional error.
    void setRequestOutcome(CalendarAuthorization value, std::optional<std::string> error);
    void setCalendars(std::vector<EventCalendar> value);
    void setEvents(std::vector<StoredEvent> value);
    // Runs inside every event read, before it answers, on the reading thread.
    void setBeforeEvents(std::function<void()> hook);
    void setStoppableBeforeEvents(std::function<void(std::stop_token)> hook);
    void emitChanged() { emit changed(); }

    mutable std::atomic<int> calendarReads{0};
    mutable std::atomic<int> eventReads{0};
    int settingsOpened = 0;
    int accessRequests = 0;

private:
    mutable std::mutex mutex_;
    CalendarAuthorization authorization_ = CalendarAuthorization::granted;
    CalendarAuthorization requestAnswer_ = CalendarAuthorization::granted;
    std::optional<std::string> requestError_;
    std::vector<EventCalendar> calendars_;
    std::vector<StoredEvent> events_;
    std::function<void(std::stop_token)> beforeEvents_;
};

}  // namespace kelto::platform
