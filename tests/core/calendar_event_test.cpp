/*
 * Checks CalendarEvent's duration, which never goes below zero, and CalendarEvent::next, which
 * picks from a list the event to show next, given a moment and a horizon in seconds. The helpers
 * build events from plain seconds in one calendar and reduce next's result to its id.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/calendar_event.h"

namespace kelto {
namespace {

CalendarEvent event(std::string id, double start, double end, bool allDay = false,
                    std::optional<std::string> location = std::nullopt) {
    return CalendarEvent{.id = std::move(id),
                         .calendarID = "cal",
                         .title = "t",
                         .start = dateFromSecondsSince1970(start),
                         .end = dateFromSecondsSince1970(end),
                         .isAllDay = allDay,
                         .location = std::move(location)};
}

std::optional<std::string> nextID(const std::vector<CalendarEvent>& events, double now,
                                  double horizon = 86400) {
    auto e = CalendarEvent::next(events, dateFromSecondsSince1970(now), horizon);
    return e ? std::optional(e->id) : std::nullopt;
}

TEST(CalendarEvent, DurationIsNeverNegative) {
    EXPECT_EQ(event("a", 100, 160).duration(), 60);
    EXPECT_EQ(event("a", 100, 100).duration(), 0);
    // An end before the start and a NaN end both give zero rather than a negative or NaN length.
    EXPECT_EQ(event("a", 100, 40).duration(), 0);
    EXPECT_EQ(event("a", 100, std::nan("")).duration(), 0);
}

TEST(CalendarEvent, NextEvent) {
    const double nine = 9 * 3600, ten = 10 * 3600, h = 3600;
    // Times are seconds from 1970 in UTC, so nine and ten are 09:00 and 10:00 on 1 January 1970.
    std::vector<CalendarEvent> meeting{event("m", nine, ten)};
    EXPECT_EQ(nextID(meeting, nine + 1800), "m");           // under way
    EXPECT_EQ(nextID(meeting, ten), std::nullopt);          // ended exactly now
    EXPECT_EQ(nextID(meeting, nine - h, h), std::nullopt);  // starts exactly at the horizon
    EXPECT_EQ(nextID(meeting, nine - h + 1, h), "m");
    EXPECT_EQ(nextID({}, nine), std::nullopt);

    std::vector<CalendarEvent> events{event("allday", 0, 86400, true), event("b", ten, ten + h),
                                      event("a", ten, ten + h),
                                      event("later", ten + h, ten + 2 * h)};
    // The all-day event is skipped; "b" comes first in the list, but it ties with "a" on start and
    // the lower id wins, ahead of "later".
    EXPECT_EQ(nextID(events, nine), "a");
    EXPECT_EQ(nextID({event("allday", 0, 86400, true)}, nine), std::nullopt);
    // A zero-length event ahead still counts; one without a valid end never does.
    EXPECT_EQ(nextID({event("bad", nine, std::nan("")), event("zero", ten, ten)}, nine), "zero");

    // With two events sharing an id and a start, the one earlier in the list is chosen.
    auto first = CalendarEvent::next(
        {event("d", ten, ten + h, false, "first"), event("d", ten, ten + h, false, "second")},
        dateFromSecondsSince1970(nine), 86400);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->location, "first");
}

}  // namespace
}  // namespace kelto
