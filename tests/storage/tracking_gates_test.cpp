/*
 * Checks the tracking gates. `decision` weighs a pause, work hours and a track-anyway end time.
 * `WorkHours::schedule` picks a schedule for a device. `TrackingGates::load` builds work hours and
 * ignores from settings, schedules, windows and ignore rules. `AppDatabase` keeps the current
 * gates and swaps them only when `reloadGates` succeeds. The default ignores hold before they are
 * stored. Rows this version cannot decode are left out and logged once across reloads.
 */
#include <gtest/gtest.h>

#include "core/ignore_rule.h"
#include "core/schedule.h"
#include "core/schedule_window.h"
#include "db/records.h"
#include "storage/default_ignores.h"
#include "storage/local_settings.h"
#include "storage/work_hours.h"
#include "storage_test_support.h"
#include "support/log_capture.h"

namespace kelto {
namespace {

using Decision = TrackingGates::Decision;
using testing::memoryDatabase;
using testing::readOne;

// Every date in these tests is local time in Berlin.
const Calendar berlin("Europe/Berlin");

// `createdAt` is in seconds since 1970; an empty `device` is the schedule for all devices.
Schedule schedule(std::string id, ScheduleKind kind, std::optional<std::string> device = {},
                  double createdAt = 0) {
    Schedule s;
    s.id = std::move(id);
    s.kind = kind;
    s.appliesToDevice = std::move(device);
    s.createdAt = dateFromSecondsSince1970(createdAt);
    return s;
}

// `start` and `end` are minutes of the day, such as 540 for 9:00 and 1020 for 17:00.
ScheduleWindow window(std::string id, std::string scheduleID, int weekday, int start, int end) {
    ScheduleWindow w;
    w.id = std::move(id);
    w.scheduleID = std::move(scheduleID);
    w.weekday = weekday;
    w.startMinute = start;
    w.endMinute = end;
    return w;
}

IgnoreRule ignoreRule(std::string id, std::string value,
                      std::optional<std::string> scheduleID = {}) {
    IgnoreRule r;
    r.id = std::move(id);
    r.kind = IgnoreKind::app;
    r.value = std::move(value);
    r.scheduleID = std::move(scheduleID);
    return r;
}

TEST(TrackingGates, DecisionOrderPauseThenWorkHoursThenTrackAnyway) {
    TrackingGates gates{WeeklySchedule(WorkHours::weekdaysNineToFive), IgnoreSet()};
    Date fridayFive = berlin.date(2024, 3, 15, 17, 0);  // a Friday
    Date fridayBefore = berlin.date(2024, 3, 15, 16, 59, 59);
    Date mondayNine = berlin.date(2024, 3, 18, 9, 0);
    // One second after `d`.
    auto later = [](Date d) { return d + 1.0; };
    struct Case {
        const char* name;
        TrackingGates gates;
        Date at;
        std::optional<Date> paused;
        std::optional<Date> trackAnyway;
        Decision expected;
    };
    // A pause or track-anyway value is an end time; one equal to `at` has already ended. A pause
    // wins over everything, and track anyway counts only outside work hours.
    const Case cases[] = {
        {"pause ending now does not pause",
         gates,
         fridayBefore,
         fridayBefore,
         {},
         Decision::track()},
        {"pause a second ahead",
         gates,
         fridayBefore,
         later(fridayBefore),
         {},
         Decision::paused(later(fridayBefore))},
        {"pause wins over track anyway", gates, fridayFive, later(fridayFive), later(fridayFive),
         Decision::paused(later(fridayFive))},
        {"inside work hours whatever track anyway",
         gates,
         fridayBefore,
         {},
         fridayBefore,
         Decision::track()},
        {"outside, next start on Monday",
         gates,
         fridayFive,
         {},
         {},
         Decision::outsideWorkHours(mondayNine)},
        {"track anyway ending now",
         gates,
         fridayFive,
         {},
         fridayFive,
         Decision::outsideWorkHours(mondayNine)},
        {"track anyway a second ahead",
         gates,
         fridayFive,
         {},
         later(fridayFive),
         Decision::track()},
        {"no work hours", TrackingGates::open(), fridayFive, {}, {}, Decision::track()},
        {"work hours without windows",
         TrackingGates{WeeklySchedule(), IgnoreSet()},
         fridayFive,
         {},
         {},
         Decision::outsideWorkHours(std::nullopt)},
        {"overnight window counts the next morning",
         TrackingGates{WeeklySchedule({{2, 22 * 60, 6 * 60}}), IgnoreSet()},
         berlin.date(2024, 3, 19, 5, 0),
         {},
         {},
         Decision::track()},
    };
    // `c.name` tells which case failed.
    for (const auto& c : cases) {
        EXPECT_EQ(c.gates.decision(c.at, c.paused, c.trackAnyway, berlin), c.expected) << c.name;
    }
}

TEST(WorkHours, TheDevicesOwnScheduleWinsThenTheEarliestThenTheLowestID) {
    auto pick = [](std::vector<Schedule> schedules) {
        auto chosen = WorkHours::schedule(schedules, "me");
        return chosen ? chosen->id : "none";
    };
    // Deleted and the earliest (-5); it must still not be picked.
    auto deleted = schedule("gone", ScheduleKind::workHours, std::nullopt, -5);
    deleted.deleted = true;
    // A schedule for this device beats one for all devices, even though that one is older.
    EXPECT_EQ(pick({schedule("all", ScheduleKind::workHours, {}, 1),
                    schedule("mine", ScheduleKind::workHours, "me", 2)}),
              "mine");
    EXPECT_EQ(pick({schedule("b", ScheduleKind::workHours, {}, 1),
                    schedule("a", ScheduleKind::workHours, {}, 2)}),
              "b");
    // With equal creation times, the lower id "a" wins.
    EXPECT_EQ(pick({schedule("b", ScheduleKind::workHours, {}, 1),
                    schedule("a", ScheduleKind::workHours, {}, 1)}),
              "a");
    // Deleted schedules, those of another device and ignore schedules are never chosen.
    EXPECT_EQ(pick({deleted, schedule("other", ScheduleKind::workHours, "them"),
                    schedule("ignore", ScheduleKind::ignore)}),
              "none");
}

class GatesLoadTest : public ::testing::Test {
protected:
    template <class R>
    void save(const R& record) {
        // Goes through `SyncWriter`, as the app's own saves do.
        database->write([&](SyncWriter& w) { w.save(record); });
    }
    // With nullopt, `load` reports no work hours.
    void enableWorkHours(std::optional<bool> on) {
        database->writer().write(
            [&](db::Connection& db) { LocalSettings::set(on, "workHours.enabled", db); });
    }
    TrackingGates load() {
        return database->pool().read([&](db::Connection& db) {
            // Each load adds to the fixture's `undecodable` record.
            return TrackingGates::load(db, database->localDevice().id, undecodable);
        });
    }
    std::vector<std::string> ignoredValues(const TrackingGates& gates) {
        std::vector<std::string> out;
        for (const auto& entry : gates.ignores.entries()) out.push_back(entry.rule.value);
        return out;
    }

    std::unique_ptr<AppDatabase> database = memoryDatabase();
    // Shared by all loads of one test.
    UndecodableRows undecodable;
    // As after a start that stored the default ignore rules and a user who removed them all.
    bool defaultsStored = database->writer().write(
        [](db::Connection& db) { LocalSettings::set(true, "ignore.defaultsAdded", db); return true; });
};

TEST_F(GatesLoadTest, WorkHoursCountOnlyWhenSwitchedOnAndAScheduleExists) {
    // Nothing switched on: the gates equal `open()`.
    EXPECT_EQ(load(), TrackingGates::open());
    enableWorkHours(true);
    // Switched on without a schedule still gives no work hours.
    EXPECT_EQ(load().workHours, std::nullopt);

    save(schedule("w", ScheduleKind::workHours));
    save(window("w1", "w", 2, 540, 1020));
    auto gone = window("w2", "w", 3, 540, 1020);
    gone.deleted = true;
    save(gone);
    // The deleted window w2 is left out.
    EXPECT_EQ(load().workHours, WeeklySchedule({{2, 540, 1020}}));

    enableWorkHours(std::nullopt);
    EXPECT_EQ(load().workHours, std::nullopt);
    // Writes the setting as a JSON string rather than a boolean; it does not count as switched on.
    database->writer().write([](db::Connection& db) {
        db.exec("INSERT INTO setting (key, value) VALUES ('workHours.enabled', '\"true\"')");
    });
    EXPECT_EQ(load().workHours, std::nullopt);
}

TEST_F(GatesLoadTest, IgnoresKeepLiveEnabledRulesOfThisDeviceWithExistingSchedules) {
    save(schedule("quiet", ScheduleKind::ignore, "another device"));
    save(window("q1", "quiet", 1, 0, 60));
    save(schedule("dropped", ScheduleKind::ignore));
    database->write(
        [](SyncWriter& w) { w.deleteRecord(schedule("dropped", ScheduleKind::ignore)); });
    save(schedule("work", ScheduleKind::workHours));

    save(ignoreRule("1", "always"));
    save(ignoreRule("2", "scheduled", "quiet"));
    auto disabled = ignoreRule("3", "disabled");
    disabled.enabled = false;
    save(disabled);
    database->write([](SyncWriter& w) { w.deleteRecord(ignoreRule("4", "tombstoned")); });
    auto foreign = ignoreRule("5", "foreign");
    foreign.appliesToDevice = "another device";
    save(foreign);
    save(ignoreRule("6", "deleted schedule", "dropped"));
    save(ignoreRule("7", "work-hours schedule", "work"));

    auto gates = load();
    // Rules 3 to 7 are dropped: disabled, tombstoned, for another device, on a deleted schedule,
    // on a work-hours schedule.
    EXPECT_EQ(ignoredValues(gates), (std::vector<std::string>{"always", "scheduled"}));
    // The scheduled rule carries the windows of its schedule.
    EXPECT_EQ(gates.ignores.entries()[1].schedule, WeeklySchedule({{1, 0, 60}}));
}

// The default ignore rules are in force from the first sample on, also while the write that
// stores them fails (another program holds the lock): until they are stored, the gates hold
// those it would store, and none for an app that ever had a rule of the user's.
TEST(TrackingGatesDefaults, TheDefaultIgnoresAreInForceBeforeTheyAreStored) {
    auto database = memoryDatabase();
    const auto keepass = IgnoreSubject{.appID = "org.keepassxc.KeePassXC"};
    const auto bitwarden = IgnoreSubject{.appID = "com.bitwarden.desktop"};
    const Date now = berlin.date(2024, 3, 15, 17, 0);
    // `current()` returns the gates held now, which change only on reload.
    auto gates = database->gates().current();
    EXPECT_TRUE(gates->defaultIgnoresPending);
    EXPECT_EQ(gates->ignores.entries().size(), DefaultIgnores::apps.size());
    EXPECT_TRUE(gates->ignores.match(keepass, now, berlin));
    // The defaults are in force while `ignore_rule` is still empty.
    EXPECT_EQ(readOne<std::int64_t>(*database, "SELECT COUNT(*) FROM ignore_rule"), 0);

    // The user once ignored Bitwarden and then stopped: it stays tracked.
    database->write([](SyncWriter& w) { w.deleteRecord(ignoreRule("r", "com.bitwarden.desktop")); });
    // The gates are rebuilt only on reload.
    database->reloadGates();
    gates = database->gates().current();
    EXPECT_TRUE(gates->ignores.match(keepass, now, berlin));
    EXPECT_FALSE(gates->ignores.match(bitwarden, now, berlin));

    // Stores the defaults except Bitwarden, so one fewer than the list.
    database->write([](SyncWriter& w) { DefaultIgnores::add(w); });
    database->reloadGates();
    gates = database->gates().current();
    EXPECT_FALSE(gates->defaultIgnoresPending);
    EXPECT_EQ(gates->ignores.entries().size(), DefaultIgnores::apps.size() - 1);
    EXPECT_TRUE(gates->ignores.match(keepass, now, berlin));
    EXPECT_EQ(readOne<std::int64_t>(*database,
                                    "SELECT COUNT(*) FROM ignore_rule WHERE deleted = 0"),
              static_cast<std::int64_t>(DefaultIgnores::apps.size() - 1));
}

TEST_F(GatesLoadTest, AFailingReloadKeepsThePreviousGates) {
    enableWorkHours(true);
    save(schedule("w", ScheduleKind::workHours));
    save(window("w1", "w", 2, 540, 1020));
    database->reloadGates();
    auto before = database->gates().current();
    EXPECT_TRUE(before->workHours);

    database->writer().write([](db::Connection& db) {
        // A successful reload would now find no work hours, so an unchanged result shows that the
        // old gates were kept.
        db.exec("UPDATE schedule SET deleted = 1");
        db.exec("ALTER TABLE schedule_window RENAME TO gone");
    });
    // `schedule_window` no longer exists, so the reload throws.
    EXPECT_THROW(database->reloadGates(), SQLite::Exception);
    // The same object as before, not only equal.
    EXPECT_EQ(database->gates().current(), before);
}

TEST_F(GatesLoadTest, RowsThisVersionCannotReadAreLeftOutAndLoggedOnce) {
    enableWorkHours(true);
    save(schedule("w", ScheduleKind::workHours));
    save(window("w1", "w", 2, 540, 1020));
    save(window("w2", "w", 3, 540, 1020));
    save(schedule("quiet", ScheduleKind::ignore));
    save(ignoreRule("1", "kept"));
    save(ignoreRule("2", "unknown kind"));
    save(ignoreRule("3", "unknown schedule kind", "quiet"));
    database->writer().write([](db::Connection& db) {
        // Text in the number column `weekday`, an unknown rule kind and an unknown schedule kind.
        db.exec("UPDATE schedule_window SET weekday = 'Monday' WHERE id = 'w2'");
        db.exec("UPDATE ignore_rule SET kind = 'regex' WHERE id = '2'");
        db.exec("UPDATE schedule SET kind = 'vacation' WHERE id = 'quiet'");
    });

    testing::LogCapture log("database");
    // Two reloads, to check each unreadable row is logged once only.
    database->reloadGates();
    database->reloadGates();
    auto gates = database->gates().current();
    EXPECT_EQ(gates->workHours, WeeklySchedule({{2, 540, 1020}}));
    // Rule 3 is dropped as well, because its schedule could not be read.
    EXPECT_EQ(ignoredValues(*gates), std::vector<std::string>{"kept"});
    // Three error lines in all, one per unreadable row.
    EXPECT_EQ(log.occurrences("[error]"), 3) << log.text();
    for (const char* row : {"schedule_window row \"w2\"", "ignore_rule row \"2\"", "schedule row \"quiet\""}) {
        EXPECT_EQ(log.occurrences(row), 1) << row;
    }
}

}  // namespace
}  // namespace kelto
