/*
 * Exercises the calendar service against a fake event store and an in-memory database: access
 * checks gate every store read, calendar lists are sorted and their enabled choices saved, and
 * event reads run off the calling thread and arrive through a callback. The fixture builds each
 * service over the same database and store, so a later service sees what an earlier one saved.
 * Hooks on the fake can block a read, so that a store change, the loss of a receiver or the
 * service's destruction lands while the read is running. Counters on the fake show whether an
 * answer came from the store or from the service's cache.
 */
#include <gtest/gtest.h>

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cmath>
#include <stop_token>

#include "calendar/calendar_service.h"
#include "platform/fake/fake_event_store.h"
#include "platform/qt_application.h"
#include "storage/storage_test_support.h"
#include "support/log_capture.h"

namespace kelto {
namespace {

using platform::CalendarAuthorization;
using platform::EventCalendar;
using platform::StoredEvent;

// Every calendar gets the color {1, 0.5, 0}, which the service shows as "#FF8000": 0.5 × 255 =
// 127.5 rounds to 128, hex 80.
EventCalendar calendar(std::string id, std::string title, std::optional<std::string> account,
                       bool birthday = false) {
    return {std::move(id), std::move(title), std::move(account), Rgb{1, 0.5, 0}, birthday};
}

// Each event lasts 1800 seconds; its item identifier uses the whole seconds of the start, so start
// 1700000000.25 gives "item-1700000000", the id used when an event has no event identifier.
StoredEvent event(std::optional<std::string> id, std::string calendarID, double start,
                  std::optional<std::string> title = "Meeting") {
    StoredEvent e;
    e.eventIdentifier = std::move(id);
    e.calendarItemIdentifier = "item-" + std::to_string(static_cast<long long>(start));
    e.calendarID = std::move(calendarID);
    e.title = std::move(title);
    e.start = dateFromSecondsSince1970(start);
    e.end = dateFromSecondsSince1970(start + 1800);
    return e;
}

class CalendarServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::qtApplication();
        // Every test starts with the single calendar "work" of account "Office"; tests that need
        // more replace the list.
        store_->setCalendars({calendar("work", "Work", "Office")});
    }

    std::unique_ptr<CalendarService> makeService() {
        // Services made one after another share database_ and store_, so a choice saved by one is
        // read back by the next.
        return std::make_unique<CalendarService>(*database_, store_);
    }

    // The events of the interval, waiting for a read when one is needed.
    std::vector<CalendarEvent> eventsIn(CalendarService& service, DateInterval interval) {
        std::optional<std::vector<CalendarEvent>> result;
        service.events(interval, nullptr, [&](const auto& events) { result = events; });
        // Runs the event loop for up to ten seconds for the callback; on timeout the expectation
        // fails and an empty list is returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        return result.value_or(std::vector<CalendarEvent>{});
    }
    // Whether the service answered without waiting.
    bool answersAtOnce(CalendarService& service, DateInterval interval) {
        bool answered = false;
        QObject receiver;  // drops a later answer
        // A callback that has run before events returns means the answer needed no store read,
        // coming from the cache or from there being nothing to read.
        service.events(interval, &receiver, [&](const auto&) { answered = true; });
        return answered;
    }

    std::unique_ptr<AppDatabase> database_ = testing::memoryDatabase();
    std::shared_ptr<platform::FakeEventStore> store_ = std::make_shared<platform::FakeEventStore>();
    // From an hour before 1700000000 to a day after it, so events made at 1700000000 and later
    // fall inside.
    DateInterval day_{dateFromSecondsSince1970(1700000000 - 3600),
                      dateFromSecondsSince1970(1700000000 + 86400)};
};

TEST_F(CalendarServiceTest, WithoutAccessNothingIsReadFromTheStore) {
    // Each state short of granted yields no calendars and an immediate empty answer, and both read
    // counters stay at zero; the calendar counter is reset per case.
    for (auto authorization : {CalendarAuthorization::denied, CalendarAuthorization::restricted,
                               CalendarAuthorization::notDetermined}) {
        store_->setAuthorization(authorization);
        store_->calendarReads = 0;
        auto service = makeService();
        EXPECT_TRUE(service->calendars().empty());
        EXPECT_FALSE(service->isAuthorized());
        bool empty = false;
        service->events(day_, nullptr, [&](const auto& events) { empty = events.empty(); });
        EXPECT_TRUE(empty);
        EXPECT_EQ(store_->calendarReads, 0);
        EXPECT_EQ(store_->eventReads, 0);
    }
}

TEST_F(CalendarServiceTest, GrantingAccessLoadsTheCalendars) {
    store_->setAuthorization(CalendarAuthorization::notDetermined);
    auto service = makeService();
    QSignalSpy access(service.get(), &CalendarService::accessChanged);
    QSignalSpy revision(service.get(), &CalendarService::revisionChanged);

    // While access is still undetermined, refreshing finds nothing changed and emits neither
    // signal.
    service->refreshAccess();
    EXPECT_EQ(access.count(), 0);
    EXPECT_EQ(revision.count(), 0);

    // The request reports an error message yet grants access; the grant is what counts, and
    // loading the calendars raises the revision to 1.
    store_->setRequestOutcome(CalendarAuthorization::granted, "the request timed out");
    service->requestAccess();
    EXPECT_EQ(service->access(), CalendarAccess::granted);
    EXPECT_EQ(access.count(), 1);
    EXPECT_EQ(service->revision(), 1);
    ASSERT_EQ(service->calendars().size(), 1u);
    // A calendar not marked as birthdays is enabled from the start.
    EXPECT_EQ(service->calendars()[0], (CalendarInfo{"work", "Work", "Office", "#FF8000", true}));
}

// A store whose access follows its contents announces the change as a change of the store.
TEST_F(CalendarServiceTest, AccessFollowsTheStoresChangeNotice) {
    store_->setAuthorization(CalendarAuthorization::denied);
    auto service = makeService();
    EXPECT_TRUE(service->calendars().empty());
    QSignalSpy access(service.get(), &CalendarService::accessChanged);
    // The change notice alone makes the service check access again: granting loads the calendar
    // list, denying empties it, each emitting accessChanged once.
    store_->setAuthorization(CalendarAuthorization::granted);
    emit store_->changed();
    EXPECT_EQ(service->access(), CalendarAccess::granted);
    EXPECT_EQ(access.count(), 1);
    EXPECT_EQ(service->calendars().size(), 1u);
    store_->setAuthorization(CalendarAuthorization::denied);
    emit store_->changed();
    EXPECT_EQ(service->access(), CalendarAccess::denied);
    EXPECT_EQ(access.count(), 2);
    EXPECT_TRUE(service->calendars().empty());
}

TEST_F(CalendarServiceTest, BirthdaysAreOffUntilChosenAndTheChoiceIsKept) {
    store_->setCalendars({calendar("work", "Work", "Office"),
                          calendar("birthdays", "Birthdays", std::nullopt, true)});
    {
        auto service = makeService();
        auto list = service->calendars();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].id, "birthdays");  // no account sorts first
        EXPECT_FALSE(list[0].isEnabled);
        QSignalSpy calendars(service.get(), &CalendarService::calendarsChanged);
        // Enabling the birthday calendar emits calendarsChanged once and raises the revision from
        // 0 to 1.
        service->setEnabled(true, "birthdays");
        EXPECT_TRUE(service->calendars()[0].isEnabled);
        EXPECT_EQ(calendars.count(), 1);
        EXPECT_EQ(service->revision(), 1);
    }
    // A new service over the same database reads the saved choice back, so both calendars are now
    // enabled.
    auto restarted = makeService();
    EXPECT_TRUE(restarted->calendars()[0].isEnabled);
    EXPECT_EQ(restarted->enabledCalendars().size(), 2u);
}

TEST_F(CalendarServiceTest, CalendarsAreSortedByAccountThenTitleInCodePointOrder) {
    store_->setCalendars({calendar("1", "\xF0\x9F\x98\x80", "Work"),  // U+1F600
                          calendar("2", "\xEF\xBC\xA1", "Work"),      // U+FF21
                          calendar("3", "a", "Work"), calendar("4", "B", "Work"),
                          calendar("5", "Z", "Home"), calendar("6", "z", "")});
    auto service = makeService();
    std::vector<std::string> ids;
    for (const auto& c : service->calendars()) ids.push_back(c.id);
    // Expected order: the empty account, then "Home", then within "Work" 'B' (0x42), 'a' (0x61),
    // U+FF21, U+1F600. Comparing UTF-16 units would put U+1F600, whose surrogate pair begins at
    // 0xD83D, before U+FF21, and a case-insensitive compare would put "a" before "B".
    EXPECT_EQ(ids, (std::vector<std::string>{"6", "5", "4", "3", "2", "1"}));
}

TEST_F(CalendarServiceTest, EventsAreMadeSortedAndCached) {
    store_->setCalendars({calendar("work", "Work", "Office"), calendar("home", "Home", "Office")});
    StoredEvent untitled = event("b", "work", 1700000000, "");
    untitled.location = "";
    StoredEvent located = event("a", "work", 1700000000);
    located.location = "Room 1";
    located.url = "https://example.com/call";
    StoredEvent cancelled = event("c", "work", 1700000100);
    cancelled.cancelled = true;
    // Of the five stored events, the cancelled one and the one in "home", which is disabled before
    // the first read, are left out, leaving three.
    store_->setEvents({untitled, event(std::nullopt, "work", 1700000000.25), located, cancelled,
                       event("h", "home", 1700000050)});
    auto service = makeService();
    service->setEnabled(false, "home");

    auto events = eventsIn(*service, day_);
    ASSERT_EQ(events.size(), 3u);
    // Ids join the event identifier and the start in seconds with "@"; "a" and "b" share a start
    // and come in id order, and the event without an identifier comes last because of its later
    // start.
    EXPECT_EQ(events[0], (CalendarEvent{"a@1700000000.0", "work", "Meeting",
                                        dateFromSecondsSince1970(1700000000),
                                        dateFromSecondsSince1970(1700001800), false, "Room 1",
                                        "https://example.com/call", "#FF8000"}));
    EXPECT_EQ(events[1].id, "b@1700000000.0");
    // An empty title is replaced, and an empty location becomes no location at all.
    EXPECT_EQ(events[1].title, "Untitled event");
    EXPECT_EQ(events[1].location, std::nullopt);
    EXPECT_EQ(events[2].id, "item-1700000000@1700000000.25");

    // Asked again: answered from the cache.
    EXPECT_TRUE(answersAtOnce(*service, day_));
    // Both questions together caused a single store read.
    EXPECT_EQ(store_->eventReads, 1);
}

// Whatever a store hands over, the screens get a few hundred events a day: the first that
// start, the rest logged once and left out.
TEST_F(CalendarServiceTest, AStoreFullOfEventsHandsOnTheFirstFewHundredOfADay) {
    std::vector<StoredEvent> many;
    for (int i = 999; i >= 0; --i)
        many.push_back(event("e" + std::to_string(i), "work", 1700000000 + i));
    store_->setEvents(many);
    store_->setAuthorization(CalendarAuthorization::granted);
    testing::LogCapture log("calendar");
    auto service = makeService();
    auto events = eventsIn(*service, day_);
    ASSERT_EQ(events.size(), 300u);
    EXPECT_EQ(events.front().start, dateFromSecondsSince1970(1700000000));
    EXPECT_EQ(events.back().start, dateFromSecondsSince1970(1700000299));
    // A second, different interval again holds all 1000 events, yet the message is logged only
    // once.
    eventsIn(*service, {day_.start, day_.end + 1});
    EXPECT_EQ(log.occurrences("Left out calendar events: more than 300 occurrences a day"), 1);
}

TEST_F(CalendarServiceTest, AChoiceThatCannotBeSavedIsReportedAndNotKept) {
    store_->setAuthorization(CalendarAuthorization::granted);
    auto service = makeService();
    ASSERT_TRUE(service->calendars().at(0).isEnabled);
    // Triggers make every insert and update of calendar_selection abort, so saving the choice
    // fails whichever statement the service uses.
    database_->writer().write([](db::Connection& c) {
        c.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON calendar_selection "
            "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END");
        c.exec(
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON calendar_selection "
            "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END");
    });
    const auto revision = service->revision();

    // The failed save returns the database's message, and the enabled flag and the revision stay
    // as they were.
    auto error = service->setEnabled(false, "work");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("the disk said no"), std::string::npos) << *error;
    EXPECT_TRUE(service->calendars().at(0).isEnabled);
    EXPECT_EQ(service->revision(), revision);
}

TEST_F(CalendarServiceTest, NoEnabledCalendarReadsAndCachesNothing) {
    auto service = makeService();
    service->setEnabled(false, "work");
    // With no calendar enabled the answer comes at once without a store read; nothing is cached,
    // so enabling "work" afterwards leads to exactly one read.
    EXPECT_TRUE(answersAtOnce(*service, day_));
    service->setEnabled(true, "work");
    eventsIn(*service, day_);
    EXPECT_EQ(store_->eventReads, 1);
}

TEST_F(CalendarServiceTest, AListReadAcrossAStoreChangeIsReturnedButNotCached) {
    store_->setEvents({event("a", "work", 1700000000)});
    auto service = makeService();
    QSemaphore started, release;
    // The hook blocks the read on its thread: started tells the test the read is under way, and
    // release lets it finish.
    store_->setBeforeEvents([&] {
        started.release();
        release.acquire();
    });
    std::optional<std::vector<CalendarEvent>> result;
    service->events(day_, nullptr, [&](const auto& events) { result = events; });
    started.acquire();
    // The store changes while the read is held, raising the revision to 1; the result still
    // reaches the caller, but the cache does not keep it, so the next request must read again.
    store_->emitChanged();
    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_EQ(result->size(), 1u);
    EXPECT_EQ(service->revision(), 1);

    // Clearing the hook lets the next read run without blocking.
    store_->setBeforeEvents({});
    EXPECT_FALSE(answersAtOnce(*service, day_));
}

TEST_F(CalendarServiceTest, TheSeventeenthIntervalEmptiesTheCache) {
    auto service = makeService();
    // Each interval is shifted by a further 60 seconds, so all seventeen are distinct.
    auto interval = [&](int i) { return DateInterval{day_.start + i * 60.0, day_.end + i * 60.0}; };
    // Sixteen intervals fill the cache, and the first and last of them are still answered from it.
    for (int i = 0; i < 16; ++i) eventsIn(*service, interval(i));
    EXPECT_TRUE(answersAtOnce(*service, interval(0)));
    EXPECT_TRUE(answersAtOnce(*service, interval(15)));

    eventsIn(*service, interval(16));
    EXPECT_TRUE(answersAtOnce(*service, interval(16)));
    // Instead of one entry being dropped, the whole cache is emptied: interval 0, looked up just
    // before, is gone, while interval 16 is kept.
    EXPECT_FALSE(answersAtOnce(*service, interval(0)));
}

TEST_F(CalendarServiceTest, AResultForAReceiverThatIsGoneIsDropped) {
    auto service = makeService();
    auto receiver = std::make_unique<QObject>();
    bool called = false;
    service->events(day_, receiver.get(), [&](const auto&) { called = true; });
    // Destroying the receiver before the answer arrives drops the callback; the read still
    // completes and fills the cache, which the wait on answersAtOnce detects.
    receiver.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answersAtOnce(*service, day_); }, 10000));
    EXPECT_FALSE(called);
}

// Quitting never waits for a calendar read: the service goes at once and tells the read to stop.
TEST_F(CalendarServiceTest, GoingAwayDoesNotWaitForARunningRead) {
    QSemaphore started, release;
    std::atomic<bool> stopAsked{false};
    std::atomic<bool> finished{false};
    store_->setStoppableBeforeEvents([&](std::stop_token stop) {
        started.release();
        // The hook waits up to 30 seconds for release, then records whether the service asked the
        // read to stop.
        release.tryAcquire(1, 30000);
        stopAsked = stop.stop_requested();
        finished = true;
    });
    auto service = makeService();
    bool called = false;
    service->events(day_, nullptr, [&](const auto&) { called = true; });
    started.acquire();
    // Destroying the service must return while the hook is still blocked, so finished is still
    // false afterwards.
    service.reset();  // with the read still held up
    EXPECT_FALSE(finished);
    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 10000));
    EXPECT_TRUE(stopAsked);
    // Gives any queued answer time to be delivered; the callback must not run for the destroyed
    // service.
    QTest::qWait(50);  // the answer arrives for a service that is gone
    EXPECT_FALSE(called);
    store_->setBeforeEvents({});
}

TEST(CalendarColor, HexOfChannels) {
    struct Case {
        Rgb color;
        std::optional<std::string> hex;
    } cases[] = {
        {{1, 0.5, 0}, "#FF8000"},
        {{0.2, 0.4, 0.6}, "#336699"},
        {{1.2, -0.1, 0.999}, "#FF00FF"},
        {{NAN, 0, 0}, std::nullopt},
        {{INFINITY, -INFINITY, 0}, "#FF0000"},
    };
    // Channels are scaled to 0–255 and clamped: 0.2, 0.4 and 0.6 give 51, 102 and 153 (hex 33, 66,
    // 99); 1.2 and infinity clamp to FF, -0.1 and negative infinity to 00, 0.999 gives 254.745 and
    // rounds to FF, and a NaN channel yields no color.
    for (const auto& c : cases) EXPECT_EQ(CalendarService::hex(c.color), c.hex);
}

}  // namespace
}  // namespace kelto
