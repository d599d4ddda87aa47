/*
 * Tests `RuleOrderModel`, which lists rules across projects in the order they are checked and lets
 * the user move one. The model reads on the held pool, so each load or move shows only after
 * `settle`. A move writes a new priority for the moved rule and then reloads. A failed write
 * leaves the list as it was and sets an error message.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>

#include "mainwindow/projects/rule_order_model.h"
#include "projects/project_store.h"
#include "storage/storage_test_support.h"
#include "support/held_pool.h"

namespace kelto {
namespace {

class RuleOrderTest : public ::testing::Test {
protected:
    // Saves a rule with one app condition through the store and returns the stored rule.
    ProjectRule rule(const std::string& id, const Project& project, double priority) {
        ProjectRule r;
        r.id = id;
        r.projectID = project.id;
        r.priority = priority;
        RuleCondition condition;
        condition.id = id + ".c";
        condition.field = RuleField::app;
        condition.op = RuleOperator::equals;
        condition.value = "com." + id;
        return store_.saveRule(r, {condition});
    }
    std::vector<std::string> order() {
        std::vector<std::string> ids;
        for (const auto& entry : model_.state().entries) ids.push_back(entry.rule.id);
        return ids;
    }
    double priority(const std::string& id) {
        // Reads the stored priority directly, bypassing the model.
        return testing::readOne<double>(*database_,
                                        "SELECT priority FROM project_rule WHERE id = '" + id + "'");
    }
    void load() {
        // The load runs on the pool, so without settling the state would still be empty.
        model_.load();
        pool_.settle();
    }

    std::unique_ptr<AppDatabase> database_ = testing::memoryDatabase();
    ProjectStore store_{*database_};
    testing::HeldPool pool_;
    RuleOrderModel model_{*database_, {.pool = &pool_}};
    Project one_ = store_.createProject("One", "#0090FF", std::nullopt, std::nullopt);
    Project two_ = store_.createProject("Two", "#GGG", std::nullopt, std::nullopt);
};

// Rules of archived projects and disabled rules stay listed, but those of deleted projects do not.
// Had "x" been listed, its priority of 0 would have put it first.
TEST_F(RuleOrderTest, ListsLiveRulesOfLiveProjectsAcrossProjectsInCheckOrder) {
    Project archived = store_.createProject("Old", "#00FF00", std::nullopt, std::nullopt);
    archived.archived = true;
    store_.updateProject(archived);
    Project gone = store_.createProject("Gone", "#00FF00", std::nullopt, std::nullopt);
    rule("b", two_, 2);
    rule("a", one_, 1);
    rule("c", archived, 3);
    rule("x", gone, 0);
    store_.deleteProject(gone);
    store_.setRuleEnabled(rule("off", one_, 4), false);
    load();
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "off"}));
    EXPECT_EQ(model_.state().entries[1].project.name, "Two");
    EXPECT_FALSE(model_.state().entries[3].rule.enabled);
}

TEST_F(RuleOrderTest, AMoveIsStoredAndShownFromTheReload) {
    rule("a", one_, 1);
    rule("b", two_, 2);
    rule("c", one_, 3);
    // Each from A, B, C at 1, 2, 3.
    struct Case {
        std::size_t source, destination;
        const char* moved;
        double priority;
        std::vector<std::string> order;
    } cases[] = {{2, 0, "c", 0, {"c", "a", "b"}},
                 {0, 2, "a", 2.5, {"b", "a", "c"}},
                 {0, 3, "a", 4, {"b", "c", "a"}}};
    for (const auto& c : cases) {
        // Each case restarts from 1, 2, 3, since the previous move changed a priority.
        database_->writer().write([](db::Connection& db) {
            db.exec("UPDATE project_rule SET priority = 1 WHERE id = 'a'");
            db.exec("UPDATE project_rule SET priority = 2 WHERE id = 'b'");
            db.exec("UPDATE project_rule SET priority = 3 WHERE id = 'c'");
        });
        load();
        model_.move(c.source, c.destination);
        // The model is busy until the write and reload are delivered.
        EXPECT_TRUE(model_.state().busy);
        pool_.settle();
        EXPECT_EQ(priority(c.moved), c.priority) << c.moved;
        EXPECT_EQ(order(), c.order) << c.moved;
    }
}

// Halving a gap of 1 sixty times needs more precision than a double's 52-bit mantissa gives, so
// the order holds only if the store renumbers first.
TEST_F(RuleOrderTest, SixtyMovesIntoOneGapKeepTheOrder) {
    rule("a", one_, 1);
    rule("b", one_, 2);
    rule("c", two_, 3);
    rule("d", two_, 4);
    load();
    // The last rule goes just below the first, again and again: the gap below the first rule
    // halves each time until the store renumbers.
    for (int i = 0; i < 60; ++i) {
        auto expected = order();
        // Mirrors the move: the last id is inserted at index 1, and the rest shift down.
        std::rotate(expected.begin() + 1, expected.end() - 1, expected.end());
        model_.move(expected.size() - 1, 1);
        pool_.settle();
        ASSERT_EQ(order(), expected) << "move " << i;
    }
}

TEST_F(RuleOrderTest, AFailedMoveKeepsTheListAndShowsTheStoresMessage) {
    rule("a", one_, 1);
    rule("b", one_, 2);
    load();
    database_->writer().write([](db::Connection& c) {
        // The trigger aborts every update to `project_rule`, so the move's write fails with this
        // text.
        c.exec("CREATE TRIGGER refuse BEFORE UPDATE ON project_rule BEGIN SELECT RAISE(ABORT, "
               "'moving is refused'); END");
    });
    model_.move(1, 0);
    pool_.settle();
    // The list is still the one from before the move, and the busy flag is cleared after the
    // failure.
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(model_.state().errorMessage);
    EXPECT_NE(model_.state().errorMessage->find("moving is refused"), std::string::npos);
    EXPECT_FALSE(model_.state().busy);
    model_.dismissError();
    EXPECT_FALSE(model_.state().errorMessage);
}

}  // namespace
}  // namespace kelto
