#include <gtest/gtest.h>

#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "storage_test_support.h"

namespace kelto {
namespace {

using testing::memoryDatabase;
using testing::segment;

// A project "p" whose one rule sends app "com.a" to it.
void saveProjectWithRule(SyncWriter& w) {
    Project project;
    project.id = "p";
    project.name = "P";
    project.colorHex = "#336699";
    w.save(project);
    ProjectRule rule;
    rule.id = "r";
    rule.projectID = "p";
    w.save(rule);
    RuleCondition condition;
    condition.id = "c";
    condition.ruleID = "r";
    condition.field = RuleField::app;
    condition.value = "com.a";
    w.save(condition);
}

ProjectAssignment assignment(const RuleSet& rules) {
    return rules.projectAssignment(segment("s", "com.a", 0, 1));
}

TEST(RuleCache, WritesUseTheRulesOfTheLastReloadAndOldSnapshotsStayAsTheyWere) {
    auto database = memoryDatabase();
    auto empty = database->rules().current();
    EXPECT_TRUE(empty->rules().empty());

    database->write(saveProjectWithRule);
    EXPECT_EQ(database->write([](SyncWriter& w) { return assignment(*w.rules); }),
              ProjectAssignment{});
    database->reloadRules();
    EXPECT_EQ(database->write([](SyncWriter& w) { return assignment(*w.rules); }),
              (ProjectAssignment{"p", "r"}));
    EXPECT_EQ(assignment(*empty), ProjectAssignment{});

    auto loaded = database->rules().current();
    database->write([](SyncWriter& w) {
        w.deleteRecord(*db::fetchOne<Project>(w.db, "SELECT * FROM project WHERE id = ?", "p"));
    });
    database->reloadRules();
    EXPECT_EQ(assignment(*database->rules().current()), ProjectAssignment{});
    EXPECT_EQ(assignment(*loaded), (ProjectAssignment{"p", "r"}));
}

TEST(RuleCache, AFailingReloadKeepsThePreviousRules) {
    auto database = memoryDatabase();
    database->write(saveProjectWithRule);
    database->reloadRules();
    auto before = database->rules().current();
    database->writer().write(
        [](db::Connection& db) { db.exec("UPDATE project_rule SET match_mode = 'most'"); });
    EXPECT_THROW(database->reloadRules(), coding::DecodingError);
    EXPECT_EQ(database->rules().current(), before);
}

}  // namespace
}  // namespace kelto
