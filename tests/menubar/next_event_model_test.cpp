/*
 * Tests NextEventModel over a CalendarService that reads from a FakeEventStore with one Work
 * calendar, using an in-memory database. The model's clock is the fixture's `now`, so a test moves
 * time and calls redraw to see the state again. The state holds the event to show, or none, and
 * its timing text. Fetches finish asynchronously, so checks wait for the state.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "calendar/calendar_service.h"
#include "menubar/next_event_model.h"
#include "platform/fake/fake_event_store.h"
#include "storage/storage_test_support.h"

namespace kelto {
namespace {

using platform::StoredEvent;

const Calendar kUTC("UTC");
// Ten in the morning, UTC.
const Date kNow = kUTC.date(2024, 3, 5, 10, 0);

// An event on the Work calendar starting minutesAhead after kNow, or before it when negative, and
// lasting 1800 s.
StoredEvent event(std::string id, double minutesAhead, std::optional<std::string> title,
                  bool allDay = false) {
    StoredEvent e;
    e.eventIdentifier = id;
    e.calendarItemIdentifier = "item-" + id;
    e.calendarID = "work";
    e.title = std::move(title);
    e.start = kNow + minutesAhead * 60;
    e.end = e.start + 1800;
    e.isAllDay = allDay;
    return e;
}

class NextEventModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        store->setCalendars({{"work", "Work", std::nullopt, Rgb{1, 0.5, 0}, false}});
        service = std::make_unique<CalendarService>(*database, store);
        model = std::make_unique<NextEventModel>(
            *service, kit::Environment{[this] { return now; }, [] { return kUTC; }});
    }
    // Waits until the model's event (or its absence) is the expected one.
    void expectEvent(const std::optional<std::string>& title) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto& e = model->state().event;
                // Compares only the title, so no event matches an expected nullopt; waits up to 10
                // s for the fetch.
                return (e ? std::optional(e->title) : std::nullopt) == title;
            },
            10000))
            << title.value_or("none");
    }

    std::unique_ptr<AppDatabase> database = testing::memoryDatabase();
    std::shared_ptr<platform::FakeEventStore> store = std::make_shared<platform::FakeEventStore>();
    std::unique_ptr<CalendarService> service;
    std::unique_ptr<NextEventModel> model;
    Date now = kNow;
};

TEST_F(NextEventModelTest, ShowsTheTimedEventUnderWayOrNextAndNeverAnAllDayOne) {
    // The all-day event began too, but only timed events may show.
    store->setEvents({event("all", -60, "Holiday", true), event("later", 90, "Review"),
                      event("now", -20, "Standup")});
    model->setActive(true);
    expectEvent("Standup");
    // The standup began 20 minutes ago and runs 10 more, so it is under way.
    EXPECT_EQ(model->state().timing.toStdString(), "now");
    ASSERT_TRUE(model->state().event->colorHex);

    // Half an hour on the standup has ended; the review is an hour away, which reads as its
    // time, never as 60 minutes.
    now = kNow + 30 * 60;
    model->redraw();
    expectEvent("Review");
    // At 10:30 the standup has ended; the review at 11:30 is 60 minutes away and shows its clock
    // time.
    EXPECT_EQ(model->state().timing.toStdString(), "11:30\u202FAM");
    now = kNow + 31 * 60;
    model->redraw();
    // At 10:31 it is 59 minutes away, so the relative form is used.
    EXPECT_EQ(model->state().timing.toStdString(), "in 59 min");
}

TEST_F(NextEventModelTest, OddEventsAreHandledAndACalendarChangeFetchesAtOnce) {
    StoredEvent backwards = event("backwards", 10, "Backwards");
    backwards.end = backwards.start - 600;
    // The backwards event starts first but is passed over, and the far one is more than a day
    // ahead.
    store->setEvents({backwards, event("untitled", 30, std::nullopt),
                      event("far", 25 * 60, "Tomorrow")});
    model->setActive(true);
    // A missing title is shown as "Untitled event".
    expectEvent("Untitled event");
    const int reads = store->eventReads;

    store->setEvents({event("new", 5, std::string(10000, 'x') + "<b>&")});
    store->emitChanged();
    expectEvent(std::string(10000, 'x') + "<b>&");
    // The change notice causes exactly one more read, and the long title with markup comes back
    // unchanged.
    EXPECT_EQ(store->eventReads, reads + 1);
    EXPECT_EQ(model->state().timing.toStdString(), "in 5 min");
}

TEST_F(NextEventModelTest, NothingWithinADayShowsNothingAndInactiveModelsDoNotFetch) {
    store->setEvents({event("far", 24 * 60 + 1, "Next day")});
    store->emitChanged();
    QCoreApplication::processEvents();
    // Not yet active, so the change notice causes no read.
    EXPECT_EQ(store->eventReads, 0);
    // Fetched two minutes on, when the event is within a day, so that the list it arrives in
    // shows.
    now = kNow + 2 * 60;
    model->setActive(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return store->eventReads == 1; }, 10000));
    expectEvent("Next day");
    // The same list two minutes earlier: more than a day ahead.
    now = kNow;
    model->redraw();
    // The same list, seen from kNow by redraw, is 24 h 1 min ahead, more than a day, so nothing
    // shows.
    EXPECT_FALSE(model->state().event);
}

}  // namespace
}  // namespace kelto
