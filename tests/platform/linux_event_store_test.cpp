/*
 * Tests the Linux event store, which lists calendars from a program folder and from desktop
 * calendar and source folders and expands their events over a date interval, and tests the
 * ICalendarFile parser under a read budget. LinuxEventStoreTest writes a temporary tree holding a
 * program calendar with recurring, all-day, cancelled, zero-length and floating events, plus one
 * desktop calendar with its source files. Each of its tests builds a store over that tree and
 * compares occurrences as one-line strings from describe. BoundedICalendarTest parses bodies
 * directly for one UTC day and checks the per-day and whole-read caps, the step and text limits,
 * deadlines, cancellation and refused fast time-zone rules.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stop_token>

#include "platform/linux/icalendar_file.h"
#include "platform/linux/linux_event_store.h"
#include "qt_application.h"

namespace kelto::platform {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders first, so fixtures can write into nested calendar and source
// folders in any order. Binary mode keeps the CRLF line ends exactly as given.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The header goes between the fixed properties and the body, so calendar-level properties such as
// X-WR-CALNAME come before the events. The envelope uses CRLF while the bodies below use bare LF,
// so the parser sees both line ends in one file.
std::string calendar(const std::string& body, const std::string& header = "") {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + header + body +
           "END:VCALENDAR\r\n";
}

// Everything about one occurrence that a test compares, in one line.
std::string describe(const StoredEvent& e) {
    // Start is whole seconds since 1970 and length is seconds from start to end. A 30-minute event
    // reads "+1800", a one-day all-day event "+86400" and an event without an end "+0". A missing
    // title shows as "-".
    return e.calendarItemIdentifier + " " + e.title.value_or("-") + " " +
           std::to_string(static_cast<long long>(secondsSince1970(e.start))) + "+" +
           std::to_string(static_cast<long long>(secondsBetween(e.start, e.end))) +
           (e.isAllDay ? " allday" : "") + (e.cancelled ? " cancelled" : "");
}

// Takes the events by value and sorts them by start, so the store's own order is not under test.
// std::sort is not stable, so events with equal starts have no fixed order here.
std::vector<std::string> describe(std::vector<StoredEvent> events) {
    std::sort(events.begin(), events.end(),
              [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(describe(e));
    return out;
}

// In the week of 11 to 18 March in Berlin, the Mon/Wed/Fri series gives the 11th (replaced by its
// override, moved to 14:00), the 13th (removed by EXDATE) and the 15th. Each DATE event lasts one
// day. The cancelled event stays, flagged. The reminder has no end, so it has zero length. The
// floating breakfast is read in the store's zone. last-week falls before the interval. That leaves
// seven occurrences.
const char* kWork = R"(BEGIN:VEVENT
UID:weekly
SUMMARY:Standup
DTSTART;TZID=Europe/Berlin:20240304T100000
DTEND;TZID=Europe/Berlin:20240304T103000
RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR
EXDATE;TZID=Europe/Berlin:20240313T100000
LOCATION:Room 1
END:VEVENT
BEGIN:VEVENT
UID:weekly
RECURRENCE-ID;TZID=Europe/Berlin:20240311T100000
SUMMARY:Standup moved
DTSTART;TZID=Europe/Berlin:20240311T140000
DTEND;TZID=Europe/Berlin:20240311T143000
END:VEVENT
BEGIN:VEVENT
UID:holiday
SUMMARY:Holiday
DTSTART;VALUE=DATE:20240312
DTEND;VALUE=DATE:20240313
END:VEVENT
BEGIN:VEVENT
UID:cancelled
SUMMARY:Dropped
STATUS:CANCELLED
DTSTART:20240314T090000Z
DTEND:20240314T100000Z
END:VEVENT
BEGIN:VEVENT
UID:reminder
SUMMARY:Call back
DTSTART:20240314T120000Z
END:VEVENT
BEGIN:VEVENT
UID:birthday
SUMMARY:Birthday
DTSTART;VALUE=DATE:20240316
END:VEVENT
BEGIN:VEVENT
UID:floating
SUMMARY:Breakfast
DTSTART:20240315T080000
DTEND:20240315T083000
URL:https://example.com/b
END:VEVENT
BEGIN:VEVENT
UID:last-week
SUMMARY:Old
DTSTART:20240301T080000Z
DTEND:20240301T090000Z
END:VEVENT
)";

class LinuxEventStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::qtApplication();
        std::random_device random;
        // A random suffix keeps runs from sharing a folder; TearDown removes the whole tree.
        root_ = fs::temp_directory_path() / ("kelto-cal-" + std::to_string(random()));
        // The three paths are the program calendar folder, the desktop calendar folder and the
        // desktop sources folder, in that order, as their uses below show.
        folders_ = {root_ / "Kelto/calendars", root_ / "evolution/calendar",
                    root_ / "evolution/sources"};
        write(folders_.programCalendars / "work.ics",
              calendar(kWork, "X-WR-CALNAME:Work\r\nCOLOR:#3366cc\r\n"));
        // A desktop calendar lives at <name>/calendar.ics and is described by
        // <name>-calendar.source. The list test expects the title to come from DisplayName,
        // sourceTitle from the DisplayName of the source that Parent names, and the colour from
        // [Calendar] Color.
        write(folders_.desktopCalendars / "system/calendar.ics",
              calendar("BEGIN:VEVENT\nUID:p1\nDTSTART:20240313T160000Z\nDTEND:20240313T170000Z\n"
                       "END:VEVENT\n"));
        write(folders_.desktopSources / "system-calendar.source",
              "[Data Source]\nDisplayName=Personal\nParent=local-stub\n\n[Calendar]\n"
              "Color=#62a0ea\n");
        write(folders_.desktopSources / "local-stub.source",
              "[Data Source]\nDisplayName=On This Computer\n");
    }
    void TearDown() override { fs::remove_all(root_); }

    LinuxEventStore::Folders folders_;
    fs::path root_;
    // Dates are built as Berlin wall times, so week_ runs from midnight Monday 11 March to
    // midnight Monday 18 March, Berlin time.
    Calendar berlin_{"Europe/Berlin"};
    DateInterval week_{berlin_.date(2024, 3, 11), berlin_.date(2024, 3, 18)};
};

TEST_F(LinuxEventStoreTest, ListsDesktopAndProgramCalendarsSkippingBrokenFiles) {
    std::string whole = calendar(kWork);
    // The first half of a valid calendar lacks END:VCALENDAR, so it is treated like the other
    // broken files below.
    write(folders_.programCalendars / "cut.ics", whole.substr(0, whole.size() / 2));
    write(folders_.programCalendars / "notes.ics", "just some notes\n");
    write(folders_.programCalendars / "readme.txt", "not a calendar");
    // Neither is waited on or read.
    ASSERT_EQ(::mkfifo((folders_.programCalendars / "pipe.ics").c_str(), 0600), 0);
    fs::create_directory(folders_.programCalendars / "folder.ics");
    // The store is built after every file exists, so its first listing already sees them all.
    LinuxEventStore store(folders_, "Europe/Berlin");

    auto calendars = store.calendars();
    ASSERT_EQ(calendars.size(), 2u);
    // The desktop calendar comes before the program calendar, and ids carry the prefix of the
    // folder they came from.
    EXPECT_EQ(calendars[0].id, "evolution:system");
    EXPECT_EQ(calendars[0].title, "Personal");
    EXPECT_EQ(calendars[0].sourceTitle, "On This Computer");
    EXPECT_EQ(calendars[0].color, colorFromHex("#62a0ea"));
    EXPECT_EQ(calendars[1].id, "kelto:work.ics");
    EXPECT_EQ(calendars[1].title, "Work");
    EXPECT_EQ(calendars[1].sourceTitle, std::nullopt);
    EXPECT_EQ(calendars[1].color, colorFromHex("#3366cc"));
    EXPECT_EQ(store.authorization(), CalendarAuthorization::granted);

    // The broken files do not stop the others from being read.
    auto events = store.events(week_, {"evolution:system", "kelto:cut.ics", "kelto:work.ics",
                                       "kelto:pipe.ics", "kelto:folder.ics"});
    // Eight is the seven work occurrences of the week plus the desktop event p1 on 13 March; none
    // of the broken ids contributes any.
    EXPECT_EQ(events.size(), 8u);
}

TEST_F(LinuxEventStoreTest, ExpandsAWeekOfEvents) {
    LinuxEventStore store(folders_, "Europe/Berlin");
    // Turns a Berlin wall time in March 2024 into the seconds text that describe prints.
    auto at = [&](int day, int hour, int minute = 0) {
        return std::to_string(
            static_cast<long long>(secondsSince1970(berlin_.date(2024, 3, day, hour, minute))));
    };
    EXPECT_EQ(describe(store.events(week_, {"kelto:work.ics"})),
              (std::vector<std::string>{
                  "weekly Standup moved " + at(11, 14) + "+1800",
                  "holiday Holiday " + at(12, 0) + "+86400 allday",
                  "cancelled Dropped " + at(14, 10) + "+3600 cancelled",
                  "reminder Call back " + at(14, 13) + "+0",
                  "floating Breakfast " + at(15, 8) + "+1800",
                  "weekly Standup " + at(15, 10) + "+1800",
                  "birthday Birthday " + at(16, 0) + "+86400 allday",
              }));

    auto events = store.events(week_, {"kelto:work.ics"});
    auto standup = std::find_if(events.begin(), events.end(),
                                [](const auto& e) { return e.title == "Standup"; });
    ASSERT_NE(standup, events.end());
    EXPECT_EQ(standup->eventIdentifier, "weekly");
    EXPECT_EQ(standup->location, "Room 1");
    EXPECT_EQ(standup->calendarID, "kelto:work.ics");
    // An empty list of calendar ids yields nothing, even though calendars exist.
    EXPECT_TRUE(store.events(week_, {}).empty());
}

// A daily series from 1990 sits beside 10000 single events spread over February.
TEST_F(LinuxEventStoreTest, OccurrencesOfALongRunningSeriesAndManyEvents) {
    std::string body;
    body +=
        "BEGIN:VEVENT\nUID:daily\nDTSTART:19900101T070000Z\nDTEND:19900101T071500Z\n"
        "RRULE:FREQ=DAILY\nEND:VEVENT\n";
    // Day is 1 + i % 28. Since 10000 = 28 * 357 + 4, days 1 to 4 get 358 events and days 5 to 28
    // get 357.
    for (int i = 0; i < 10000; ++i) {
        int day = 1 + i % 28;
        body += "BEGIN:VEVENT\nUID:e" + std::to_string(i) + "\nSUMMARY:Event " + std::to_string(i) +
                "\nDTSTART:202402" + (day < 10 ? "0" : "") + std::to_string(day) +
                "T120000Z\nDTEND:202402" + (day < 10 ? "0" : "") + std::to_string(day) +
                "T130000Z\nEND:VEVENT\n";
    }
    write(folders_.programCalendars / "big.ics", calendar(body));
    // A UTC store and query let the Z times map to the expected dates unchanged.
    LinuxEventStore store(folders_, "UTC");
    Calendar utc("UTC");
    auto events = store.events({utc.date(2024, 2, 5), utc.date(2024, 2, 6)}, {"kelto:big.ics"});
    // 10000 events over 28 days: days 1...4 of the cycle hold 358, the others 357; a day hands
    // on its first 300 in the file's order.
    EXPECT_EQ(events.size(), 300u);
    // The daily series is first in the file and occurs at 07:00 on 5 February, so it is among the
    // 300 kept, exactly once, even after 34 years of earlier occurrences.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [&](const auto& e) { return e.start == utc.date(2024, 2, 5, 7); }),
              1);
}

TEST_F(LinuxEventStoreTest, ReportsAChangedCalendarFile) {
    LinuxEventStore store(folders_, "Europe/Berlin");
    // The spy is connected before the write, so a change reported at any point after the write is
    // caught.
    QSignalSpy changed(&store, &EventStore::changed);
    write(folders_.programCalendars / "new.ics", calendar(""));
    ASSERT_TRUE(changed.wait(5000));
    // Three calendars: the two from SetUp plus new.ics, which counts even though it holds no
    // events.
    EXPECT_EQ(store.calendars().size(), 3u);
}

// No calendar file, no calendar access: nothing to show; the first file grants it.
TEST_F(LinuxEventStoreTest, AccessIsGrantedOnlyWhileACalendarFileIsThere) {
    // Removes the whole fixture tree, so only the files written below exist.
    fs::remove_all(root_);
    // A desktop calendar folder without its file and other files are no calendar.
    fs::create_directories(folders_.desktopCalendars / "system");
    write(folders_.programCalendars / "readme.txt", "not a calendar");
    write(folders_.desktopSources / "system-calendar.source", "[Data Source]\nDisplayName=P\n");
    LinuxEventStore store(folders_, "Europe/Berlin");
    EXPECT_EQ(store.authorization(), CalendarAuthorization::denied);

    QSignalSpy changed(&store, &EventStore::changed);
    // Creating the desktop calendar file alone turns access from denied to granted once the store
    // reports the change.
    write(folders_.desktopCalendars / "system/calendar.ics", calendar(""));
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(store.authorization(), CalendarAuthorization::granted);

    // Removing the file again returns access to denied, so authorization is worked out anew after
    // each change.
    fs::remove(folders_.desktopCalendars / "system/calendar.ics");
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(store.authorization(), CalendarAuthorization::denied);
}

TEST(ICalendarFile, RecognisesCompleteFilesOnly) {
    // The check sees only the start and end of a file. A few leading bytes and spaces before BEGIN
    // are allowed, letter case is ignored and the final line break is optional; a file that ends
    // mid-event, or that starts with something else, is refused.
    EXPECT_TRUE(
        looksLikeCompleteICalendar("\xEF\xBB\xBF BEGIN:VCALENDAR\r\n", "END:VCALENDAR\r\n"));
    EXPECT_TRUE(looksLikeCompleteICalendar("begin:vcalendar\n", "end:vcalendar"));
    EXPECT_FALSE(looksLikeCompleteICalendar("BEGIN:VCALENDAR\n", "BEGIN:VEVENT\nDTSTA"));
    EXPECT_FALSE(looksLikeCompleteICalendar("<html>", "END:VCALENDAR"));
    // parse throws on empty text and on text that does not open with BEGIN:VCALENDAR.
    EXPECT_THROW(ICalendarFile::parse(""), std::runtime_error);
    EXPECT_THROW(ICalendarFile::parse("BEGIN:VEVENT\nEND:VEVENT\nEND:VCALENDAR"),
                 std::runtime_error);
}

// Files written by other programs must not run a read for minutes or fill the memory: each
// fixture below did before reads were bounded.
class BoundedICalendarTest : public ::testing::Test {
protected:
    std::vector<StoredEvent> read(const std::string& body, ICalendarFile::Budget& budget,
                                  const std::string& header = "") {
        // Every read covers day_, uses the calendar id "c" and the UTC calendar, and spends from
        // the budget passed in.
        return ICalendarFile::parse(calendar(body, header)).events(day_, "c", utc_, budget);
    }
    std::vector<StoredEvent> read(const std::string& body, const std::string& header = "") {
        ICalendarFile::Budget budget;
        auto events = read(body, budget, header);
        // Reads through this overload must finish without being cut short.
        EXPECT_EQ(budget.cutShort, std::nullopt);
        return events;
    }
    static std::string event(const std::string& uid, const std::string& start,
                             const std::string& rule, const std::string& more = "") {
        // Each occurrence lasts one second, so a per-second series never overlaps itself; RRULE is
        // added only when a rule is given.
        return "BEGIN:VEVENT\nUID:" + uid + "\nDTSTART:" + start + "\nDURATION:PT1S\n" +
               (rule.empty() ? "" : "RRULE:" + rule + "\n") + more + "END:VEVENT\n";
    }

    Calendar utc_{"UTC"};
    // 2024-03-10, nine days after the series below begin.
    DateInterval day_{utc_.date(2024, 3, 10), utc_.date(2024, 3, 11)};
};

// Each series is walked from the query on, not from its start, so none is cut by a step limit;
// a day that is full is left at once, so a series every second costs a few thousand steps, not
// the day's 86 400. What is kept are the day's first occurrences.
TEST_F(BoundedICalendarTest, FastSeriesKeepTheFirstFewHundredOfADayAndWalkNoFurther) {
    struct Case {
        std::string start;
        std::string rule;
        std::size_t expected;
    };
    // The 300 cases hit the day's cap. The seven-minute series from 1970 has fewer than 300
    // occurrences in a day, so all are kept. UNTIL is inclusive, so seconds 0 to 10 after midnight
    // give 11.
    const Case cases[] = {
        {"20240301T000000Z", "FREQ=SECONDLY", 300},
        {"20240301T000000Z", "FREQ=MINUTELY", 300},
        {"20240310T020000Z", "FREQ=SECONDLY", 300},
        {"19700101T000000Z", "FREQ=MINUTELY;INTERVAL=7", 206},
        {"20240301T000000Z", "FREQ=SECONDLY;UNTIL=20240310T000010Z", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        ICalendarFile::Budget budget;
        auto events = read(event("s", c.start, c.rule), budget);
        ASSERT_EQ(events.size(), c.expected);
        EXPECT_EQ(budget.cutShort, std::nullopt);
        // The leftOut note is present exactly when the day's cap was reached.
        EXPECT_EQ(budget.kept->leftOut().has_value(), c.expected == 300);
        // A fresh budget's occurrences minus what remains is the number of steps this read spent.
        EXPECT_LT(ICalendarFile::Budget{}.occurrences - budget.occurrences, 5000u);
        EXPECT_TRUE(std::is_sorted(events.begin(), events.end(),
                                   [](const auto& a, const auto& b) { return a.start < b.start; }));
    }
    // A per-second series from 02:00:00 keeps 300 seconds, so the last kept start is 299 s later,
    // 02:04:59.
    EXPECT_EQ(read(event("s", "20240310T020000Z", "FREQ=SECONDLY")).back().start,
              utc_.date(2024, 3, 10, 2, 4, 59));
}

// The cap holds for all events and files of a read together: so many a day, so many in all.
TEST_F(BoundedICalendarTest, OneReadKeepsAFewHundredADayAndAFewThousandInAll) {
    std::string hundred;
    for (int i = 0; i < 100; ++i) {
        hundred += event("e" + std::to_string(i), "20240301T000000Z", "FREQ=SECONDLY");
    }
    struct Case {
        std::string name;
        std::string body;
        int days;
        std::vector<std::size_t> perDay;
    };
    const std::string everySecond = event("s", "20240301T000000Z", "FREQ=SECONDLY");
    // The hundred series share one day's cap of 300. A week every second keeps 300 on each of 7
    // days, 2100 in all. A month stops after 10 full days, 3000 in all, and leaves days 11 to 30
    // empty.
    const Case cases[] = {
        {"100 per-second events", hundred, 1, {300}},
        {"a week every second", everySecond, 7, std::vector<std::size_t>(7, 300)},
        {"a month every second", everySecond, 30,
         [] {
             std::vector<std::size_t> days(30, 0);
             std::fill_n(days.begin(), 10, 300);
             return days;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DateInterval interval{day_.start, utc_.adding(CalendarUnit::day, c.days, day_.start)};
        ICalendarFile::Budget budget;
        auto events = ICalendarFile::parse(calendar(c.body)).events(interval, "c", utc_, budget);
        std::vector<std::size_t> perDay(static_cast<std::size_t>(c.days), 0);
        for (const auto& e : events) {
            // The index is whole days since day_.start, so an occurrence at 05:00 on 12 March is
            // counted on index 2; at() fails if one lands past the interval.
            ++perDay.at(static_cast<std::size_t>(secondsBetween(day_.start, e.start) / 86400));
        }
        EXPECT_EQ(perDay, c.perDay);
        EXPECT_EQ(budget.cutShort, std::nullopt);
        // Even where the whole read's cap ends the month, the note names only the per-day cap.
        EXPECT_EQ(budget.kept->leftOut(), "more than 300 occurrences a day");
        EXPECT_LT(ICalendarFile::Budget{}.occurrences - budget.occurrences, 20000u);
    }
}

TEST_F(BoundedICalendarTest, OneQueryStopsAtItsLimitsAcrossAllEvents) {
    // Each title is 256 KB. Within the 64 MB checked below, at most 256 fit, fewer than a day's
    // 300, so text runs out before the day's cap.
    const std::string longTitle = "SUMMARY:" + std::string(256 * 1024, 't') + "\n";
    struct Case {
        std::string name;
        std::string body;
        std::string why;
    };
    const Case cases[] = {
        {"a huge count from 1970", event("c", "19700101T000000Z", "FREQ=SECONDLY;COUNT=2147483647"),
         "more occurrences than one read may expand"},
        {"a 256 KB title every second", event("t", "20240301T000000Z", "FREQ=SECONDLY", longTitle),
         "more event text than one read may hold"},
    };
    for (const auto& c : cases) {
        ICalendarFile::Budget budget;
        auto events = read(c.body, budget);
        EXPECT_EQ(budget.cutShort, c.why) << c.name;
        EXPECT_LT(events.size(), 200000u) << c.name;
        std::size_t text = 0;
        for (const auto& e : events) text += e.title.value_or("").size();
        EXPECT_LE(text, 64u * 1024 * 1024) << c.name;
    }

    ICalendarFile::Budget late;
    // A deadline already passed stops the read the first time it is checked.
    late.deadline = std::chrono::steady_clock::now();
    read(event("s", "20240301T000000Z", "FREQ=SECONDLY"), late);
    EXPECT_EQ(late.cutShort, "reading took too long");
    std::stop_source quitting;
    // The stop is requested before the read starts, so the read is cancelled at once.
    quitting.request_stop();
    ICalendarFile::Budget cancelled;
    cancelled.stop = quitting.get_token();
    read(event("s", "20240301T000000Z", "FREQ=SECONDLY"), cancelled);
    EXPECT_EQ(cancelled.cutShort, "the read was cancelled");
}

// A zone whose offset changes every minute since 1970 is read as the system's zone of that name,
// or at its fixed offset.
TEST_F(BoundedICalendarTest, TimeZoneRulesMoreFrequentThanDailyAreRefused) {
    // Every rule part of this zone keeps the offset at +0300 but repeats each minute.
    auto zone = [](const std::string& tzid) {
        return "BEGIN:VTIMEZONE\nTZID:" + tzid +
               "\nBEGIN:STANDARD\nDTSTART:19700101T000000\nRRULE:FREQ=MINUTELY\n"
               "TZOFFSETFROM:+0300\nTZOFFSETTO:+0300\nEND:STANDARD\nEND:VTIMEZONE\n";
    };
    struct Case {
        std::string tzid;
        Date expected;
    };
    // Berlin's system rules put 10:00 on 10 March at UTC+1, which is 09:00 UTC. The name
    // Custom/Fast has no system zone, so the fixed +0300 gives 07:00 UTC.
    const Case cases[] = {
        {"Europe/Berlin", utc_.date(2024, 3, 10, 9)},
        {"Custom/Fast", utc_.date(2024, 3, 10, 7)},
    };
    for (const auto& c : cases) {
        auto events = read("BEGIN:VEVENT\nUID:z\nDTSTART;TZID=" + c.tzid +
                               ":20240310T100000\nDURATION:PT1H\nEND:VEVENT\n",
                           zone(c.tzid));
        ASSERT_EQ(events.size(), 1u) << c.tzid;
        EXPECT_EQ(events[0].start, c.expected) << c.tzid;
    }
}

TEST_F(LinuxEventStoreTest, AFileTooLargeToReadIsSkipped) {
    auto file = folders_.programCalendars / "huge.ics";
    write(file, calendar(""));
    // Extending the file past kMaxFileBytes makes read throw from its size alone.
    fs::resize_file(file, ICalendarFile::kMaxFileBytes + 1);
    EXPECT_THROW(ICalendarFile::read(file), std::runtime_error);
    LinuxEventStore store(folders_, "UTC");
    // The store does not pass the exception on; the oversized calendar simply yields no events.
    EXPECT_TRUE(store.events(week_, {"kelto:huge.ics"}).empty());
}

}  // namespace
}  // namespace kelto::platform
