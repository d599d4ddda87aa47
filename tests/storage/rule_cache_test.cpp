/*
 * Tests the database's cache of project rules. A writer uses the snapshot taken at the last
 * reloadRules, and each reload installs a new snapshot while earlier ones stay unchanged. A reload
 * that fails keeps the previous snapshot. Reloads reuse compiled patterns and the warnings already
 * logged. Rows holding values this code cannot read are left out of the rules, logged once and
 * kept in the table. The helpers build project "p", whose rule "r" sends app "com.a" to it, and
 * assignment asks a rule set where such a segment goes.
 */
#include <gtest/gtest.h>

#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "storage_test_support.h"
#include "support/log_capture.h"

namespace kelto {
namespace {

using testing::memoryDatabase;
using testing::segment;

// Saves a rule of project "p" that has no conditions yet; callers attach them with saveCondition.
void saveRule(SyncWriter& w, const std::string& id, double priority = 0) {
    ProjectRule rule;
    rule.id = id;
    rule.projectID = "p";
    rule.priority = priority;
    w.save(rule);
}

// With the defaults, the condition matches app "com.a", the same test that rule "r" uses.
void saveCondition(SyncWriter& w, const std::string& id, const std::string& ruleID,
                   RuleField field = RuleField::app, const std::string& value = "com.a") {
    RuleCondition condition;
    condition.id = id;
    condition.ruleID = ruleID;
    condition.field = field;
    condition.value = value;
    w.save(condition);
}

// A project "p" whose one rule sends app "com.a" to it.
void saveProjectWithRule(SyncWriter& w) {
    Project project;
    project.id = "p";
    project.name = "P";
    project.colorHex = "#336699";
    w.save(project);
    saveRule(w, "r");
    saveCondition(w, "c", "r");
}

// ProjectAssignment{} means that no rule decided for the segment.
ProjectAssignment assignment(const RuleSet& rules) {
    return rules.projectAssignment(segment("s", "com.a", 0, 1));
}

TEST(RuleCache, WritesUseTheRulesOfTheLastReloadAndOldSnapshotsStayAsTheyWere) {
    auto database = memoryDatabase();
    auto empty = database->rules().current();
    EXPECT_TRUE(empty->rules().empty());

    // The rule is stored, but w.rules is still the snapshot from before it, so the segment stays
    // unassigned until the reload below.
    database->write(saveProjectWithRule);
    EXPECT_EQ(database->write([](SyncWriter& w) { return assignment(*w.rules); }),
              ProjectAssignment{});
    database->reloadRules();
    EXPECT_EQ(database->write([](SyncWriter& w) { return assignment(*w.rules); }),
              (ProjectAssignment{"p", "r"}));
    // The snapshot taken before the reload still has no rules, because a reload replaces the
    // snapshot instead of editing it.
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
    database->writer().write([](db::Connection& db) {
        db.exec("UPDATE project_rule SET enabled = 0");
        // Renaming the condition table makes the reload's read fail, so the disabled flag set just
        // before never reaches memory.
        db.exec("ALTER TABLE project_rule_condition RENAME TO gone");
    });
    EXPECT_THROW(database->reloadRules(), SQLite::Exception);
    // Comparing the pointers shows that the very same snapshot object is still current.
    EXPECT_EQ(database->rules().current(), before);
}

// A slow pattern is logged once per rule, not at every save: a reload (after any rule edit)
// keeps what was logged and the compiled patterns.
TEST(RuleCache, ReloadsKeepCompiledPatternsAndWhatWasLogged) {
    auto database = memoryDatabase();
    database->write([](SyncWriter& w) {
        saveProjectWithRule(w);
        saveRule(w, "slow", -1);
        RuleCondition condition;
        condition.id = "slow-c";
        condition.ruleID = "slow";
        condition.field = RuleField::windowTitle;
        condition.op = RuleOperator::matchesRegex;
        // Against a title of "x" followed by 5000 'a's, this pattern cannot match quickly, so its
        // evaluation runs out before it decides.
        condition.value = "(.|.)+x";
        w.save(condition);
    });
    testing::LogCapture log("rules");
    ActivitySegment long_ = segment("s", "com.a", 0, 1);
    long_.windowTitle = "x" + std::string(5000, 'a');
    // The slow rule has priority -1, so it is tried before "r" on every pass.
    for (int save = 0; save < 3; ++save) {
        database->reloadRules();
        // Undecided: not for rule "r" after it.
        EXPECT_EQ(database->rules().current()->projectAssignment(long_), ProjectAssignment{});
    }
    // One line after three reloads shows that the log state and compiled pattern of rule "slow"
    // carry over from one reload to the next.
    EXPECT_EQ(log.occurrences("The pattern of rule slow ran out of"), 1) << log.text();
}

// Rows written by a newer version (texts this one does not know) must not stop the database
// from opening or the other rules from working; they stay stored as they are.
TEST(RuleCache, RowsThisVersionCannotReadAreLeftOutLoggedOnceAndKept) {
    // The file lets the database be closed and reopened, so the edited rows are read fresh by a
    // new AppDatabase.
    testing::TemporaryFolder folder;
    auto file = folder.path() / "rules.sqlite";
    auto open = [&] {
        return std::make_unique<AppDatabase>(db::Pool::open(file), file, "Mac",
                                             platform::FakeSystemInfo());
    };
    auto database = open();
    database->write([](SyncWriter& w) {
        saveProjectWithRule(w);  // rule "r": app com.a, priority 0
        for (std::string id : {"unknown-mode", "unknown-operator"}) {
            saveRule(w, id, -1);  // tried before "r"
            saveCondition(w, id + "-c", id);
        }
        saveCondition(w, "fuzzy", "unknown-operator", RuleField::windowTitle, "never");
    });
    // Raw SQL stores texts that the rule types cannot express through save.
    database->writer().write([](db::Connection& db) {
        db.exec("UPDATE project_rule SET match_mode = 'sometimes' WHERE id = 'unknown-mode'");
        db.exec("UPDATE project_rule_condition SET operator = 'fuzzy_match' WHERE id = 'fuzzy'");
    });
    database.reset();

    testing::LogCapture log("database");
    database = open();
    database->reloadRules();
    // "unknown-operator" without its unreadable condition would match every com.a segment.
    EXPECT_EQ(assignment(*database->rules().current()), (ProjectAssignment{"p", "r"}));
    // There are two errors, one for each unreadable row: the rule with the unknown mode and the
    // condition with the unknown operator.
    EXPECT_EQ(log.occurrences("[error]"), 2) << log.text();
    EXPECT_EQ(log.occurrences("project_rule row \"unknown-mode\""), 1) << log.text();
    EXPECT_EQ(log.occurrences("project_rule_condition row \"fuzzy\""), 1) << log.text();
    EXPECT_EQ(testing::readOne<std::string>(
                  *database, "SELECT operator FROM project_rule_condition WHERE id = 'fuzzy'"),
              "fuzzy_match");
}

}  // namespace
}  // namespace kelto
