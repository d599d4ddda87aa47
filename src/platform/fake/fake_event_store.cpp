/*
 * Answers the event store's queries from values that tests set, with every stored field guarded by
 * one mutex and public counters for calls. An access request takes on the outcome given to
 * setRequestOutcome and passes its error to the callback. An event read copies the hook, runs it
 * unlocked, then filters the stored events by calendar and by overlap with the interval.
 */
#include "platform/fake/fake_event_store.h"

#include <algorithm>

namespace kelto::platform {

CalendarAuthorization FakeEventStore::authorization() const {
    std::lock_guard lock(mutex_);
    return authorization_;
}

void FakeEventStore::requestAccess(std::function<void(std::optional<std::string>)> done) {
    ++accessRequests;
    std::optional<std::string> error;
    {
        std::lock_guard lock(mutex_);
        authorization_ = requestAnswer_;
        error = requestError_;
    }
    // The callback runs after the lock is released, so it may call back into the store,
    // authorization() included, without deadlocking on the non-recursive mutex.
    done(error);
}

std::vector<EventCalendar> FakeEventStore::calendars() const {
    ++calendarReads;
    std::lock_guard lock(mutex_);
    return calendars_;
}

std::vector<StoredEvent> FakeEventStore::events(const DateInterval& interval,
                                                const std::vector<std::string>& calendarIDs,
                                                std::stop_token stop) const {
    ++eventReads;
    std::function<void(std::stop_token)> hook;
    {
        std::lock_guard lock(mutex_);
        hook = beforeEvents_;
    }
    // The hook runs outside the lock on a copy, so it can block, wait on the stop token or call
    // the setters while this read is in flight.
    if (hook) hook(stop);
    std::lock_guard lock(mutex_);
    std::vector<StoredEvent> out;
    for (const auto& e : events_) {
        bool wanted =
            std::find(calendarIDs.begin(), calendarIDs.end(), e.calendarID) != calendarIDs.end();
        // Overlap is half-open. An event from 9:00 to 10:00 is kept for an interval from 9:30 to
        // 11:00 but not for one starting at 10:00. An empty calendarIDs list keeps nothing.
        if (wanted && e.start < interval.end && e.end > interval.start) out.push_back(e);
    }
    return out;
}

void FakeEventStore::setAuthorization(CalendarAuthorization value) {
    std::lock_guard lock(mutex_);
    authorization_ = value;
}

void FakeEventStore::setRequestOutcome(CalendarAuthorization value,
                                       std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    requestAnswer_ = value;
    requestError_ = std::move(error);
}

void FakeEventStore::setCalendars(std::vector<EventCalendar> value) {
    std::lock_guard lock(mutex_);
    calendars_ = std::move(value);
}

void FakeEventStore::setEvents(std::vector<StoredEvent> value) {
    std::lock_guard lock(mutex_);
    events_ = std::move(value);
}

void FakeEventStore::setBeforeEvents(std::function<void()> hook) {
    // A plain hook is wrapped to ignore the stop token. An empty one still becomes a wrapper that
    // does nothing, so reads always find a hook set.
    setStoppableBeforeEvents([hook = std::move(hook)](std::stop_token) {
        if (hook) hook();
    });
}

void FakeEventStore::setStoppableBeforeEvents(std::function<void(std::stop_token)> hook) {
    std::lock_guard lock(mutex_);
    beforeEvents_ = std::move(hook);
}

}  // namespace kelto::platform
