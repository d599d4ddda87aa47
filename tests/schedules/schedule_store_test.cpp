/*
 * Tests ScheduleStore writes to ignore rules, schedules and weekly windows in an in-memory
 * AppDatabase. After a write, gates().current() must change, which shows the gates were reloaded,
 * and change_log must gain one row per stored change. expectWrite checks both around a write.
 * Reads use the static ScheduleStore queries on a pool connection or raw SQL, and the SQL also
 * sees soft-deleted rows marked deleted = 1. The tests cover the default ignored apps, the
 * work-hours switch and its windows, deleting a schedule, normalizing values, list order and a
 * write that fails.
 */
#include <gtest/gtest.h>

#include "schedules/schedule_store.h"
#include "storage/storage_test_support.h"
#include "storage/work_hours.h"
#include "support/scoped_environment.h"

namespace kelto {
namespace {

using Window = WeeklySchedule::Window;

class ScheduleStoreTest : public ::testing::Test {
protected:
    // Fetches every row of an arbitrary query as T on a read connection.
    template <class T>
    std::vector<T> all(const std::string& sql) {
        return database_->pool().read([&](db::Connection& c) { return db::fetchAll<T>(c, sql); });
    }
    // Counts change_log rows. Tests compare it before and after a write.
    std::int64_t changeLogRows() {
        return testing::readOne<std::int64_t>(*database_, "SELECT COUNT(*) FROM change_log");
    }
    // Reads the work-hours switch and windows as this database's local device sees them.
    ScheduleStore::WorkHoursState workHours() {
        return database_->pool().read([&](db::Connection& c) {
            return ScheduleStore::workHours(c, database_->localDevice().id);
        });
    }
    std::vector<ScheduleStore::IgnoreSchedule> ignoreSchedules() {
        return database_->pool().read(
            [](db::Connection& c) { return ScheduleStore::ignoreSchedules(c); });
    }
    // Runs a write and checks that it reloaded the gates and logged `rows` changes.
    template <class F>
    void expectWrite(std::int64_t rows, F&& write) {
        auto gatesBefore = database_->gates().current();
        auto logBefore = changeLogRows();
        write();
        EXPECT_NE(database_->gates().current(), gatesBefore) << "gates not reloaded";
        EXPECT_EQ(changeLogRows() - logBefore, rows);
    }
    // Builds an ignore-kind schedule named Evenings. Only the id and the creation time, in seconds
    // since 1970, differ between calls.
    Schedule ignoreSchedule(std::string id, double createdAt) {
        Schedule s;
        s.id = std::move(id);
        s.name = "Evenings";
        s.kind = ScheduleKind::ignore;
        s.createdAt = dateFromSecondsSince1970(createdAt);
        return s;
    }

    // Each test gets a new in-memory database. store_ is declared after it so that it is built
    // from an existing database.
    std::unique_ptr<AppDatabase> database_ = testing::memoryDatabase();
    ScheduleStore store_{*database_};
};

TEST_F(ScheduleStoreTest, DefaultIgnoresAreAddedOnceInOrder) {
    const auto count = ScheduleStore::defaultIgnoredApps.size();
    // One change row for each default app.
    expectWrite(static_cast<int>(count), [&] { store_.addDefaultIgnoresIfNeeded(); });
    auto rules = all<IgnoreRule>("SELECT * FROM ignore_rule ORDER BY rowid");
    ASSERT_EQ(rules.size(), count);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(rules[i].value, ScheduleStore::defaultIgnoredApps[i]);
        EXPECT_EQ(rules[i].kind, IgnoreKind::app);
        EXPECT_TRUE(rules[i].enabled);
        EXPECT_EQ(rules[i].scheduleID, std::nullopt);
        EXPECT_EQ(rules[i].deviceID, database_->localDevice().id);
    }
    // The gates hold one ignore entry per default.
    EXPECT_EQ(database_->gates().current()->ignores.entries().size(), count);

    // A deleted default stays deleted, and a later start begins no write at all.
    store_.deleteIgnoreRule(rules[0]);
    const auto logBefore = changeLogRows();
    const auto gatesBefore = database_->gates().current();
    // After one default has been deleted, a second call writes nothing: no change rows, and the
    // gates object stays the same.
    store_.addDefaultIgnoresIfNeeded();
    EXPECT_EQ(changeLogRows(), logBefore);
    EXPECT_EQ(database_->gates().current(), gatesBefore);
    EXPECT_EQ(all<IgnoreRule>("SELECT * FROM ignore_rule WHERE deleted = 0").size(), count - 1);
}

TEST_F(ScheduleStoreTest, DefaultIgnoresSkipIdentifiersThatEverHadARule) {
    IgnoreRule tombstoned;
    tombstoned.id = "r1";
    tombstoned.value = "com.bitwarden.desktop";
    IgnoreRule otherCase;
    otherCase.id = "r2";
    otherCase.value = "COM.1PASSWORD.1PASSWORD";
    store_.saveIgnoreRule(otherCase);
    // saveIgnoreRule returns the stored rule, which deleteIgnoreRule then soft-deletes.
    store_.deleteIgnoreRule(store_.saveIgnoreRule(tombstoned));

    store_.addDefaultIgnoresIfNeeded();
    std::vector<std::string> values;
    for (const auto& r : all<IgnoreRule>("SELECT * FROM ignore_rule ORDER BY rowid")) {
        values.push_back(r.value);
    }
    // The two earlier rows come first in rowid order, the tombstoned one included, because this
    // query keeps deleted rows. Then come all defaults except the one that ever had a rule. The
    // upper-case rule holds back no default.
    std::vector<std::string> expected{"COM.1PASSWORD.1PASSWORD", "com.bitwarden.desktop"};
    for (std::string_view app : ScheduleStore::defaultIgnoredApps) {
        if (app != "com.bitwarden.desktop") expected.emplace_back(app);
    }
    EXPECT_EQ(values, expected);
}

TEST_F(ScheduleStoreTest, SwitchingWorkHoursOnCreatesTheWeekdaySchedule) {
    // Nothing stored yet: the preset is shown, switched off.
    EXPECT_EQ(workHours(), (ScheduleStore::WorkHoursState{false, WorkHours::weekdaysNineToFive}));
    EXPECT_EQ(changeLogRows(), 0);

    // Switching on the first time logs six change rows.
    expectWrite(6, [&] { store_.setWorkHoursEnabled(true); });
    auto schedules = all<Schedule>("SELECT * FROM schedule");
    ASSERT_EQ(schedules.size(), 1u);
    // The created schedule is not bound to a device.
    EXPECT_EQ(schedules[0].name, "Work Hours");
    EXPECT_EQ(schedules[0].kind, ScheduleKind::workHours);
    EXPECT_EQ(schedules[0].appliesToDevice, std::nullopt);
    EXPECT_EQ(workHours(), (ScheduleStore::WorkHoursState{true, WorkHours::weekdaysNineToFive}));
    EXPECT_EQ(database_->gates().current()->workHours,
              WeeklySchedule(WorkHours::weekdaysNineToFive));

    // Again, and off: only the switch changes.
    expectWrite(0, [&] { store_.setWorkHoursEnabled(true); });
    expectWrite(0, [&] { store_.setWorkHoursEnabled(false); });
    EXPECT_EQ(workHours(), (ScheduleStore::WorkHoursState{false, WorkHours::weekdaysNineToFive}));
    EXPECT_EQ(database_->gates().current()->workHours, std::nullopt);
    // Turning it off clears the gates' work hours but keeps the schedule row.
    EXPECT_EQ(all<Schedule>("SELECT * FROM schedule").size(), 1u);
}

TEST_F(ScheduleStoreTest, SavingWindowsChangesOnlyWhatDiffers) {
    // Each window is a weekday, a start minute and an end minute.
    const Window a{2, 540, 720}, b{3, 600, 660}, c{4, 780, 1020};
    store_.saveWorkHours({c, a});
    auto before = all<ScheduleWindow>("SELECT * FROM schedule_window WHERE deleted = 0");
    ASSERT_EQ(before.size(), 2u);
    auto idOf = [](const std::vector<ScheduleWindow>& ws, const Window& w) {
        for (const auto& r : ws) {
            if (r.weekday == w.weekday && r.startMinute == w.startMinute) return r.id;
        }
        return std::string();
    };

    // The same set in another order changes nothing.
    expectWrite(0, [&] { store_.saveWorkHours({a, c}); });
    // C goes, B comes once, A stays as it was.
    expectWrite(2, [&] { store_.saveWorkHours({a, b, b}); });
    auto live = all<ScheduleWindow>("SELECT * FROM schedule_window WHERE deleted = 0");
    EXPECT_EQ(live.size(), 2u);
    // A keeps the id it was first stored with.
    EXPECT_EQ(idOf(live, a), idOf(before, a));
    EXPECT_EQ(all<ScheduleWindow>("SELECT * FROM schedule_window WHERE deleted = 1").at(0).id,
              idOf(before, c));
    EXPECT_EQ(workHours().windows, (std::vector<Window>{a, b}));
    // Saving windows does not turn on the switch.
    EXPECT_FALSE(workHours().enabled);
}

TEST_F(ScheduleStoreTest, OddWindowsAreStoredAsGivenAndLeftOutOfTheGates) {
    store_.setWorkHoursEnabled(true);
    std::vector<Window> odd{
        {0, 540, 600}, {8, 540, 600}, {2, 600, 600}, {3, -30, 60}, {4, INT64_MIN, INT64_MAX}};
    store_.saveWorkHours(odd);
    // All five windows are stored and listed by weekday: 0, 2, 3, 4, 8.
    EXPECT_EQ(workHours().windows, (std::vector<Window>{odd[0], odd[2], odd[3], odd[4], odd[1]}));
    // The gates leave out only weekdays 0 and 8. The empty window, the negative start and the
    // extreme minutes still reach them.
    EXPECT_EQ(database_->gates().current()->workHours->windows(),
              (std::vector<Window>{odd[2], odd[3], odd[4]}));
}

TEST_F(ScheduleStoreTest, DeletingAScheduleUnbindsItsRules) {
    // This window's end minute, 0, is below its start.
    auto evenings = store_.saveSchedule(ignoreSchedule("s-evenings", 200), {{2, 1080, 0}});
    store_.saveSchedule(ignoreSchedule("s-weekend", 100), {{1, 0, 0}, {7, 0, 0}});
    store_.setWorkHoursEnabled(true);
    IgnoreRule rule;
    rule.id = "r";
    rule.kind = IgnoreKind::domain;
    rule.value = "news.example";
    rule.scheduleID = evenings.id;
    store_.saveIgnoreRule(rule);
    auto schedules = ignoreSchedules();
    ASSERT_EQ(schedules.size(), 2u);
    // s-weekend, created at 100, lists before s-evenings, created at 200, even though it was saved
    // later. The enabled work-hours schedule is not among the ignore schedules.
    EXPECT_EQ(schedules[0].schedule.id, "s-weekend");
    EXPECT_EQ(schedules[1].windows, (std::vector<Window>{{2, 1080, 0}}));

    // Schedule, its window and the rule's change.
    expectWrite(3, [&] { store_.deleteSchedule(evenings); });
    EXPECT_EQ(ignoreSchedules().size(), 1u);
    EXPECT_EQ(all<ScheduleWindow>("SELECT * FROM schedule_window WHERE schedule_id = 's-evenings' "
                                  "AND deleted = 0")
                  .size(),
              0u);
    // The rule stays undeleted but is switched off and has no schedule.
    auto stored = all<IgnoreRule>("SELECT * FROM ignore_rule").at(0);
    EXPECT_FALSE(stored.deleted);
    EXPECT_FALSE(stored.enabled);
    EXPECT_EQ(stored.scheduleID, std::nullopt);
}

TEST_F(ScheduleStoreTest, IgnoreValuesAreStoredInNormalForm) {
    testing::ScopedEnvironment home("HOME", "/home/u");
    struct Case {
        IgnoreKind kind;
        const char* in;
        const char* out;  // nullptr: refused
    } cases[] = {
        {IgnoreKind::domain, "  HTTPS://WWW.Example.COM:8080/p?q#f ", "example.com"},
        {IgnoreKind::domain, "http://[::1]/", "[::1]"},
        {IgnoreKind::domain, "https://", nullptr},
        {IgnoreKind::path, "/home/u/Code/../Private/", "~/Private"},
        {IgnoreKind::path, "/home/u/../x", "/home/x"},
        {IgnoreKind::path, "~", "~"},
        {IgnoreKind::path, "Documents", nullptr},
        {IgnoreKind::app, "com.Example.App", "com.Example.App"},
        {IgnoreKind::app, " ", nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        IgnoreRule rule;
        rule.id = "rule-" + std::to_string(n++);
        rule.kind = c.kind;
        rule.value = c.in;
        // A refused value throws invalid_argument and logs nothing.
        if (!c.out) {
            auto logged = changeLogRows();
            EXPECT_THROW(store_.saveIgnoreRule(rule), std::invalid_argument) << c.in;
            EXPECT_EQ(changeLogRows(), logged);
            continue;
        }
        IgnoreRule stored;
        // Each accepted value is one logged change. The stored rule comes back with the local
        // device and a version stamp.
        expectWrite(1, [&] { stored = store_.saveIgnoreRule(rule); });
        EXPECT_EQ(stored.value, c.out) << c.in;
        EXPECT_EQ(stored.deviceID, database_->localDevice().id);
        EXPECT_FALSE(stored.updatedHLC.empty());
        EXPECT_EQ(database_->pool().read([&](db::Connection& db) {
            return db::fetchOne<std::string>(db, "SELECT value FROM ignore_rule WHERE id = ?",
                                             rule.id);
        }),
                  c.out);
    }
}

TEST_F(ScheduleStoreTest, IgnoreRulesAreListedByKindThenValueInByteOrder) {
    struct Row {
        const char* id;
        IgnoreKind kind;
        const char* value;
    } rows[] = {{"1", IgnoreKind::path, "~/b"},          {"2", IgnoreKind::app, "org.zed"},
                {"3", IgnoreKind::domain, "b.example"},  {"4", IgnoreKind::app, "Org.Zed"},
                {"5", IgnoreKind::domain, "a.example"}, {"6", IgnoreKind::app, "com.gone"}};
    IgnoreRule last;
    for (const auto& r : rows) {
        IgnoreRule rule;
        rule.id = r.id;
        rule.kind = r.kind;
        rule.value = r.value;
        // Rule 4 is saved disabled.
        rule.enabled = std::string_view(r.id) != "4";
        last = store_.saveIgnoreRule(rule);
    }
    // last is rule 6, the final one saved, and it is soft-deleted here.
    store_.deleteIgnoreRule(last);

    auto listed = database_->pool().read(
        [](db::Connection& c) { return ScheduleStore::ignoreRules(c); });
    // Kinds are listed app first, then domain, then path.
    std::vector<std::string> ids;
    for (const auto& rule : listed) ids.push_back(rule.id);
    // Upper case sorts before lower case; a disabled rule is listed, a deleted one is not.
    EXPECT_EQ(ids, (std::vector<std::string>{"4", "2", "5", "3", "1"}));
}

TEST_F(ScheduleStoreTest, AFailedWriteStoresNothingAndKeepsTheGates) {
    // The trigger aborts any insert into schedule_window, so turning on work hours fails when it
    // writes the windows.
    database_->writer().write([](db::Connection& c) {
        c.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON schedule_window "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
    auto gates = database_->gates().current();
    EXPECT_THROW(store_.setWorkHoursEnabled(true), SQLite::Exception);
    EXPECT_EQ(database_->gates().current(), gates);
    EXPECT_EQ(changeLogRows(), 0);
    // No schedule row either, so the whole write was undone together.
    EXPECT_TRUE(all<Schedule>("SELECT * FROM schedule").empty());
    EXPECT_FALSE(workHours().enabled);
}

}  // namespace
}  // namespace kelto
