#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/records.h"
#include "projects/project_store.h"
#include "projects/rule_applier.h"
#include "shell/past_activity_updates.h"
#include "storage/rollups.h"
#include "storage/storage_test_support.h"
#include "support/held_pool.h"

namespace kelto {
namespace {

using testing::HeldPool;

std::vector<std::string> texts(const std::vector<QString>& notices) {
    std::vector<std::string> out;
    for (const QString& notice : notices) out.push_back(notice.toStdString());
    return out;
}

class PastActivityUpdatesTest : public ::testing::Test {
protected:
    void waitUntilIdle() {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            pool.settle();
            return !updates.state().updating();
        }));
    }

    HeldPool pool;
    PastActivityUpdates updates;
};

// Each walk counts from its start to its end, whoever started it; its notice is kept whether
// the screen that started it is still there or not, its value goes only to a screen that is.
TEST_F(PastActivityUpdatesTest, AWalkCountsUntilItsEndWhoseNoticeOutlivesTheScreen) {
    auto stays = std::make_unique<QObject>();
    auto leaves = std::make_unique<QObject>();
    std::vector<int> values;
    pool.hold();
    updates.run(
        stays.get(), pool,
        [] {
            return Walked<int>{1, QStringLiteral("First")};
        },
        [&](int value) { values.push_back(value); });
    updates.run(
        leaves.get(), pool,
        [] {
            return Walked<int>{2, QStringLiteral("Second")};
        },
        [&](int value) { values.push_back(value); });
    updates.run(
        nullptr, pool, [] { return Walked<>{}; }, [](std::monostate) {});
    EXPECT_EQ(updates.state().running, 3);
    EXPECT_TRUE(updates.state().notices.empty());
    leaves.reset();
    pool.release();
    waitUntilIdle();

    EXPECT_EQ(values, std::vector<int>{1});
    EXPECT_EQ(texts(updates.state().notices), (std::vector<std::string>{"First", "Second"}));
    // Read oldest first, each until the user dismisses it.
    updates.dismissNotice();
    EXPECT_EQ(texts(updates.state().notices), std::vector<std::string>{"Second"});
    updates.dismissNotice();
    QSignalSpy changes(&updates, &PastActivityUpdates::changed);
    updates.dismissNotice();
    EXPECT_TRUE(updates.state().notices.empty());
    EXPECT_EQ(changes.count(), 0);
}

// A walk that fails ends all the same, with nothing to tell; its error goes to the screen that
// started it only while that screen is there.
TEST_F(PastActivityUpdatesTest, AFailedWalkEndsAndReportsOnlyToAScreenStillThere) {
    for (bool screenGone : {false, true}) {
        SCOPED_TRACE(screenGone ? "screen gone" : "screen there");
        auto screen = std::make_unique<QObject>();
        std::vector<std::string> errors;
        pool.hold();
        updates.run(
            screen.get(), pool, []() -> Walked<> { throw std::runtime_error("disk full"); },
            [](std::monostate) {},
            {.message = "Could not apply the rules",
             .handler = [&](const std::string& error) { errors.push_back(error); }});
        EXPECT_TRUE(updates.state().updating());
        if (screenGone) screen.reset();
        pool.release();
        waitUntilIdle();
        EXPECT_TRUE(updates.state().notices.empty());
        EXPECT_EQ(errors,
                  screenGone ? std::vector<std::string>{} : std::vector<std::string>{"disk full"});
    }
}

std::unique_ptr<AppDatabase> openAt(const std::filesystem::path& file) {
    return std::make_unique<AppDatabase>(db::Pool::open(file, AppDatabase::configuration()), file,
                                         "Test Mac",
                                         platform::FakeSystemInfo("Test Mac", "Model1,1"));
}

// A walk a quit cut short goes on at the next start, and says so while it runs; a start with
// no such walk says nothing.
TEST_F(PastActivityUpdatesTest, AWalkResumedAtStartShowsWhileItRuns) {
    testing::TemporaryFolder folder;
    const auto file = folder.path() / "kelto.sqlite";
    {
        auto database = openAt(file);
        ProjectStore store(*database);
        const Project project = store.createProject("A", "#0090FF", std::nullopt, std::nullopt);
        ProjectRule rule;
        rule.id = "ra";
        rule.projectID = project.id;
        RuleCondition condition;
        condition.id = "ra.c";
        condition.field = RuleField::app;
        condition.op = RuleOperator::equals;
        condition.value = "com.a";
        store.saveRule(rule, {condition});
        database->writer().write([](db::Connection& c) {
            for (int i = 0; i < 10; ++i) {
                db::insert(
                    c, testing::segment("s" + std::to_string(i), "com.a", 1704067200 + i * 60, 30));
            }
            Rollups::rebuildAll(c);
        });
        // As a quit leaves it, after its first page.
        RuleApplier::reapply(*database, std::nullopt, 3, [&] { database->requestStop(); });
    }
    auto database = openAt(file);
    auto unassigned = [&] {
        return testing::readOne<std::int64_t>(
            *database, "SELECT COUNT(*) FROM activity_segment WHERE project_id IS NULL");
    };
    ASSERT_GT(unassigned(), 0);

    // Held at its first step, as a busy core would.
    std::unique_lock held(database->attributionMutex());
    std::thread resuming([&] { updates.resume(*database); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return updates.state().updating(); }));
    held.unlock();
    resuming.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !updates.state().updating(); }));
    EXPECT_EQ(unassigned(), 0);
    EXPECT_TRUE(updates.state().notices.empty());

    QSignalSpy changes(&updates, &PastActivityUpdates::changed);
    std::thread([&] { updates.resume(*database); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 0);
}

// What the resumed walk could not decide is told at its end, as after any re-apply.
TEST_F(PastActivityUpdatesTest, AResumedWalkTellsWhatItCouldNotDecide) {
    testing::TemporaryFolder folder;
    const auto file = folder.path() / "kelto.sqlite";
    {
        auto database = openAt(file);
        ProjectStore store(*database);
        const Project project = store.createProject("A", "#0090FF", std::nullopt, std::nullopt);
        ProjectRule rule;
        rule.id = "slow";
        rule.projectID = project.id;
        RuleCondition condition;
        condition.id = "slow.c";
        condition.field = RuleField::windowTitle;
        condition.op = RuleOperator::matchesRegex;
        condition.value = "(.|.)+x";
        store.saveRule(rule, {condition});
        database->writer().write([](db::Connection& c) {
            for (int i = 0; i < 6; ++i) {
                auto s = testing::segment("s" + std::to_string(i), "com.a", 1704067200 + i * 60, 30);
                s.windowTitle = "x" + std::string(40, 'a') + std::to_string(i);
                db::insert(c, s);
            }
        });
        // As a quit leaves it, after its first page.
        RuleApplier::reapply(*database, std::nullopt, 3, [&] { database->requestStop(); });
    }
    auto database = openAt(file);
    std::vector<RuleSet::Undecided> told;
    PastActivityUpdates telling([&](AppDatabase&, const std::vector<RuleSet::Undecided>& undecided) {
        told = undecided;
        return QStringLiteral("told");
    });
    std::thread([&] { telling.resume(*database); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !telling.state().notices.empty(); }));
    EXPECT_EQ(telling.state().notices, std::vector<QString>{QStringLiteral("told")});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].ruleID, "slow");
    EXPECT_EQ(told[0].segments, 3);
}

}  // namespace
}  // namespace kelto
