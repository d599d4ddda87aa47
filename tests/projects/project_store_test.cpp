/*
 * Tests ProjectStore's writes on the fixture's in-memory database: creating, editing, moving and
 * deleting projects; saving, moving, enabling and deleting rules; assigning segments by hand; and
 * deleting segments. Each test checks the rows left behind, the change_log entries a call appends,
 * the stored attribution of segments and the daily rollups that follow it. Some tests write rows
 * with raw SQL that the store's own calls would not produce. The last two build a second
 * ProjectStore with their own matching callback, to see when rules are matched and how a stop
 * request cuts a run short.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "project_fixture.h"
#include "projects/project_queries.h"
#include "projects/project_tree.h"
#include "storage/change_log_entry.h"

namespace kelto {
namespace {

constexpr double kDay = 1704067200;  // 2024-01-01 00:00 UTC
// The rollup day key of kDay.
const std::string kDayKey = "2024-01-01";

using testing::segment;

class ProjectStoreTest : public testing::ProjectFixture {
protected:
    Project storedProject(const std::string& id) {
        return *read([&](db::Connection& c) {
            return db::fetchOne<Project>(c, "SELECT * FROM project WHERE id = ?", id);
        });
    }
    // Ordered by seq, so the change in its size counts the entries one call appends.
    std::vector<ChangeLogEntry> changeLog() {
        return all<ChangeLogEntry>("SELECT * FROM change_log ORDER BY seq");
    }
    // Priorities of live rules, with ties broken by creation time and then id.
    std::vector<double> livePriorities() {
        std::vector<double> out;
        for (const auto& r : all<ProjectRule>("SELECT * FROM project_rule WHERE deleted = 0 ORDER "
                                              "BY priority, created_at, id")) {
            out.push_back(r.priority);
        }
        return out;
    }
};

// A new project's sort order is one more than the largest among its live siblings, counting
// archived ones but not deleted ones. Here First is 1, Second is 2, Seventh is raised to 7 and
// archived, and Gone is raised to 20 and deleted, so Next gets 8. A child with no siblings starts
// at 1. A new project at once appears in the current rule set's project ids.
TEST_F(ProjectStoreTest, NewProjectsGoAfterTheirLiveSiblings) {
    Project first = project("First");
    EXPECT_EQ(first.sortOrder, 1);
    EXPECT_EQ(first.deviceID, database_->localDevice().id);
    EXPECT_FALSE(first.updatedHLC.empty());
    EXPECT_EQ(storedProject(first.id), first);
    EXPECT_TRUE(database_->rules().current()->projectIDs().contains(first.id));
    EXPECT_EQ(project("Child", first.id).sortOrder, 1);

    Project second = project("Second");
    Project seventh = project("Seventh");
    seventh.sortOrder = 7;
    seventh.archived = true;
    store_.updateProject(seventh);
    Project gone = project("Gone");
    gone.sortOrder = 20;
    store_.updateProject(gone);
    store_.deleteProject(gone);
    EXPECT_EQ(second.sortOrder, 2);
    EXPECT_EQ(project("Next").sortOrder, 8);
}

TEST_F(ProjectStoreTest, NamesAndParentsAreStoredAsGiven) {
    // The editor validates; the store keeps what it is given.
    for (const char* name : {"", "   ", "E\u0301"}) EXPECT_EQ(project(name).name, name);
    // The missing parent is kept as given; a second project under it counts the first as a sibling
    // and gets 2.
    Project orphan = project("Orphan", "no-such-project");
    EXPECT_EQ(storedProject(orphan.id).parentID, "no-such-project");
    EXPECT_EQ(project("Sibling", "no-such-project").sortOrder, 2);
}

// Changing the name, colour, icon and sort order leaves the segment unassigned although rule r
// matches it, because only a change of parent or of archiving reapplies the rules. Moving under
// other attributes it to target by r, and the rollups follow. Archiving other, target's new
// parent, takes the segment off again. changesRules counts a project with no earlier version as a
// change.
TEST_F(ProjectStoreTest, OnlyArchivingOrMovingReappliesTheRules) {
    Project target = project("Target");
    Project other = project("Other");
    appRule(target.id, "com.a", 1, "r");
    addSegment(segment("s", "com.a", kDay, 60));  // recorded before the rule existed

    Project renamed = target;
    renamed.name = "Renamed";
    renamed.colorHex = "#E85D04";
    renamed.icon = "star";
    renamed.sortOrder = 5;
    store_.updateProject(renamed);
    EXPECT_EQ(storedProject(target.id).name, "Renamed");
    EXPECT_EQ(attribution("s"), ProjectAssignment{});

    Project moved = renamed;
    moved.parentID = other.id;
    store_.updateProject(moved);
    EXPECT_EQ(attribution("s"), (ProjectAssignment{target.id, "r"}));
    EXPECT_EQ(rollups(kDayKey), (std::map<std::optional<std::string>, double>{{target.id, 60}}));

    Project archivedParent = other;
    archivedParent.archived = true;
    store_.updateProject(archivedParent);
    EXPECT_EQ(attribution("s"), ProjectAssignment{});

    EXPECT_FALSE(ProjectStore::changesRules(renamed, renamed));
    EXPECT_TRUE(ProjectStore::changesRules(std::nullopt, renamed));
}

// Moving top under itself, its child or its grandchild throws std::invalid_argument before any
// change_log entry or row is written.
TEST_F(ProjectStoreTest, AProjectCannotMoveIntoItsOwnSubtree) {
    Project top = project("Top");
    Project child = project("Child", top.id);
    Project grandchild = project("Grandchild", child.id);
    auto logRows = changeLog().size();
    for (const std::string& parent : {top.id, child.id, grandchild.id}) {
        Project edited = top;
        edited.parentID = parent;
        EXPECT_THROW(store_.updateProject(edited), std::invalid_argument) << parent;
    }
    EXPECT_EQ(changeLog().size(), logRows);
    EXPECT_EQ(storedProject(top.id), top);

    // Once the grandchild is lifted to the top level it is no longer below top, so top may move
    // under it.
    Project lifted = grandchild;
    lifted.parentID = std::nullopt;
    store_.updateProject(lifted);
    Project under = top;
    under.parentID = grandchild.id;
    store_.updateProject(under);
    EXPECT_EQ(storedProject(top.id).parentID, grandchild.id);
}

TEST_F(ProjectStoreTest, DeletingASubtreeTombstonesItsRulesAndReattributesItsActivity) {
    Project top = project("Top");
    Project child = project("Child", top.id);
    Project grandchild = project("Grandchild", child.id);
    Project other = project("Other");
    // Priorities are top 1, grand 2 and other 3, so grand matches the shared app before other
    // does.
    ProjectRule topRule = appRule(top.id, "com.top", 1, "top");
    appRule(grandchild.id, "com.shared", 2, "grand");
    appRule(other.id, "com.shared", 3, "other");
    // A second condition and a tombstoned one on the top rule.
    RuleCondition extra = appCondition("top.d", "com.top");
    RuleCondition dead = appCondition("top.x", "com.x");
    // The condition appRule made, fetched so that saving it again keeps its id.
    RuleCondition first = all<RuleCondition>(
                              "SELECT * FROM project_rule_condition WHERE id = "
                              "'top.c'")
                              .front();
    // Saving with top.x and then without it makes top.x a tombstone before the project delete, so
    // the delete must not log it again.
    store_.saveRule(topRule, {first, extra, dead});
    store_.saveRule(topRule, {first, extra});

    auto manual = segment("manual", "com.none", kDay, 100);
    manual.manualProjectID = child.id;
    manual.projectID = child.id;
    addSegments({segment("shared", "com.shared", kDay, 10), segment("top", "com.top", kDay, 20),
                 manual, segment("kept", "com.shared", kDay + 3600, 5)});
    // With no project given the rules decide: "shared" goes to grand at priority 2, ahead of other
    // at 3.
    store_.assign({"shared", "top", "kept"}, std::nullopt);  // attribute by the rules
    ASSERT_EQ(attribution("shared"), (ProjectAssignment{grandchild.id, "grand"}));
    // An unrelated segment whose stored attribution is stale stays as it is.
    database_->writer().write([](db::Connection& c) {
        c.exec("UPDATE activity_segment SET project_id = NULL, rule_id = NULL WHERE id = 'kept'");
    });

    auto logBefore = changeLog().size();
    store_.deleteProject(top);

    auto log = changeLog();
    std::vector<std::string> deleted;
    // Every entry the delete appended is a delete.
    for (auto i = logBefore; i < log.size(); ++i) {
        EXPECT_EQ(log[i].op, ChangeLogEntry::Operation::delete_);
        deleted.push_back(log[i].tableName + ":" + log[i].recordID);
    }
    // Every tombstone once; conditions before their rule.
    std::set<std::string> expected{"project:" + top.id,
                                   "project:" + child.id,
                                   "project:" + grandchild.id,
                                   "project_rule_condition:grand.c",
                                   "project_rule:grand",
                                   "project_rule_condition:top.c",
                                   "project_rule_condition:top.d",
                                   "project_rule:top"};
    EXPECT_EQ(std::set<std::string>(deleted.begin(), deleted.end()), expected);
    EXPECT_EQ(deleted.size(), expected.size());
    auto position = [&](const std::string& entry) {
        return std::find(deleted.begin(), deleted.end(), entry) - deleted.begin();
    };
    EXPECT_LT(position("project_rule_condition:grand.c"), position("project_rule:grand"));
    EXPECT_LT(position("project_rule_condition:top.c"), position("project_rule:top"));
    EXPECT_LT(position("project_rule_condition:top.d"), position("project_rule:top"));
    // Only other, its rule "other" and that rule's condition "other.c" remain live.
    EXPECT_EQ(count("SELECT COUNT(*) FROM project WHERE deleted = 0"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM project_rule WHERE deleted = 0"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM project_rule_condition WHERE deleted = 0"), 1);

    // Only segments on the deleted subtree are matched again. "shared" falls to other, "top"
    // matches nothing, and "manual" keeps its manual id but loses its attribution. "kept" stays
    // unassigned even though other's rule would match it. Unassigned time comes to 20 + 100 + 5 =
    // 125.
    EXPECT_EQ(attribution("shared"), (ProjectAssignment{other.id, "other"}));
    EXPECT_EQ(attribution("top"), ProjectAssignment{});
    EXPECT_EQ(attribution("manual"), ProjectAssignment{});
    EXPECT_EQ(stored("manual").manualProjectID, child.id);
    EXPECT_EQ(attribution("kept"), ProjectAssignment{});
    EXPECT_EQ(rollups(kDayKey),
              (std::map<std::optional<std::string>, double>{{std::nullopt, 125}, {other.id, 10}}));
}

TEST_F(ProjectStoreTest, SavingARuleReplacesItsConditionsAndKeepsPastActivity) {
    Project p = project("P");
    ProjectRule original = appRule(p.id, "com.a", 1, "r");
    RuleCondition a = all<RuleCondition>("SELECT * FROM project_rule_condition").front();
    RuleCondition c = appCondition("c", "com.c", "r");
    store_.saveRule(original, {a, c});
    auto segmentA = segment("s", "com.a", kDay, 60);
    segmentA.projectID = p.id;
    segmentA.ruleID = "r";
    addSegment(segmentA);

    // Condition a keeps its id with a new value, c is left out and becomes a tombstone, and b
    // joins although it names another rule.
    a.value = "com.z";
    RuleCondition b = appCondition("b", "com.b", "elsewhere");
    ProjectRule saved = store_.saveRule(original, {a, b});
    EXPECT_EQ(saved.deviceID, database_->localDevice().id);

    // Ordered by id: "b", "c", then "r.c", the condition appRule made. b was given rule id
    // "elsewhere" but is stored under "r".
    auto conditions = all<RuleCondition>("SELECT * FROM project_rule_condition ORDER BY id");
    ASSERT_EQ(conditions.size(), 3u);
    EXPECT_EQ(conditions[0].id, "b");
    EXPECT_EQ(conditions[0].ruleID, "r");
    EXPECT_FALSE(conditions[0].deleted);
    EXPECT_EQ(conditions[1].id, "c");
    EXPECT_TRUE(conditions[1].deleted);
    EXPECT_EQ(conditions[2].value, "com.z");
    EXPECT_FALSE(conditions[2].deleted);
    // Saving does not reattribute: s keeps p and r though its app no longer matches.
    EXPECT_EQ(attribution("s"), (ProjectAssignment{p.id, "r"}));
    EXPECT_EQ(database_->rules().current()->rules().front().conditions.size(), 2u);
}

TEST_F(ProjectStoreTest, DeletingARuleReattributesExactlyItsSegments) {
    Project first = project("First");
    Project second = project("Second");
    ProjectRule r1 = appRule(first.id, "com.a", 1, "r1");
    appRule(second.id, "com.a", 2, "r2");
    appRule(second.id, "com.b", 3, "r3");
    auto decided = [&](std::string id, std::string app, std::string project, std::string rule) {
        auto s = segment(std::move(id), std::move(app), kDay, 10);
        s.projectID = std::move(project);
        s.ruleID = std::move(rule);
        return s;
    };
    addSegments({decided("moves", "com.a", first.id, "r1"),
                 decided("unassigned", "com.x", first.id, "r1"),
                 decided("other", "com.a", second.id, "r3")});

    // Only segments whose stored rule is r1 are matched again. "moves" goes to r2, the next rule
    // matching com.a, and "unassigned" matches nothing. "other" keeps r3 although r3 does not
    // match com.a.
    store_.deleteRule(r1);
    EXPECT_EQ(attribution("moves"), (ProjectAssignment{second.id, "r2"}));
    EXPECT_EQ(attribution("unassigned"), ProjectAssignment{});
    EXPECT_EQ(attribution("other"), (ProjectAssignment{second.id, "r3"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM project_rule_condition WHERE rule_id = 'r1' AND "
                    "deleted = 1"),
              1);

    ProjectRule r3 = rule("r3");
    // Disabling r3 leaves only r2 in the current rule set, since r1 is deleted, and does not touch
    // the segments r3 attributed.
    store_.setRuleEnabled(r3, false);
    EXPECT_FALSE(rule("r3").enabled);
    EXPECT_EQ(database_->rules().current()->rules().size(), 1u);
    EXPECT_EQ(attribution("other"), (ProjectAssignment{second.id, "r3"}));
}

TEST_F(ProjectStoreTest, MovedRulesTakeThePriorityBetweenTheirNeighbours) {
    Project p = project("P");
    std::vector<ProjectRule> rules;
    for (int i = 1; i <= 4; ++i) {
        rules.push_back(appRule(p.id, "com.a", i, "r" + std::to_string(i)));
    }
    ProjectRule moved = appRule(p.id, "com.b", 10, "moved");
    struct Case {
        std::optional<ProjectRule> after, before;
        double expected;
    } cases[] = {
        {rules[1], rules[2], 2.5},   {std::nullopt, rules[0], 0},
        {rules[3], std::nullopt, 5}, {std::nullopt, std::nullopt, 5},  // unchanged
        {rules[2], rules[1], 2.5},  // neighbours swapped: still between them
    };
    // The cases run in order on one rule. Between r2 (2) and r3 (3) gives the midpoint 2.5. Before
    // r1 (1) alone gives 1 - 1 = 0, and after r4 (4) alone gives 4 + 1 = 5. With no neighbours the
    // priority stays 5, and swapped neighbours still give 2.5. Each move logs one entry, even the
    // one that changes nothing.
    for (const auto& c : cases) {
        auto logRows = changeLog().size();
        store_.moveRule(moved, c.after, c.before);
        moved = rule("moved");
        EXPECT_EQ(moved.priority, c.expected);
        EXPECT_EQ(changeLog().size(), logRows + 1);
    }
    EXPECT_EQ(livePriorities(), (std::vector<double>{1, 2, 2.5, 3, 4}));
}

TEST_F(ProjectStoreTest, RepeatedMovesIntoOneGapRenumberWhenItRunsOut) {
    Project p = project("P");
    appRule(p.id, "com.a", 1, "a");
    appRule(p.id, "com.x", 2, "x");
    appRule(p.id, "com.y", 3, "y");
    appRule(p.id, "com.z", 4, "z");
    // Each move puts one rule directly after `top`, before the other: the gap halves each time.
    for (int i = 0; i < 80; ++i) {
        // A double near 1 resolves steps of only about 2^-52, so after some fifty halvings a plain
        // midpoint would equal a neighbour. Across 80 moves the order must stay strict, which
        // needs the store to renumber when the gap runs out.
        ProjectRule moving = rule(i % 2 ? "y" : "x");
        ProjectRule next = rule(i % 2 ? "x" : "y");
        store_.moveRule(moving, rule("a"), next);
        auto order = all<ProjectRule>(
            "SELECT * FROM project_rule WHERE deleted = 0 ORDER BY priority, created_at, id");
        ASSERT_EQ(order[1].id, moving.id) << "move " << i;
        ASSERT_EQ(order[2].id, next.id) << "move " << i;
        ASSERT_LT(order[0].priority, order[1].priority);
        ASSERT_LT(order[1].priority, order[2].priority);
    }
    auto order = all<ProjectRule>(
        "SELECT * FROM project_rule WHERE deleted = 0 ORDER BY priority, created_at, id");
    // Renumbering keeps the rules outside the gap in their order: z stays last.
    EXPECT_EQ(order.back().id, "z");
    EXPECT_LT(order[2].priority, order[3].priority);
}

TEST_F(ProjectStoreTest, NewRulesOfASubProjectGoBeforeTheirAncestorsRules) {
    Project parent = project("Parent");
    Project child = project("Child", parent.id);
    Project top = project("Top");
    // With no rules at all, a new rule gets 1.
    EXPECT_EQ(store_.priorityForNewRule(child.id), 1);

    Project other = project("Other");
    std::string owners[] = {other.id, other.id, parent.id, other.id, parent.id};
    // This gives r1 to other at 1, r2 to other at 2, r3 to parent at 3, r4 to other at 4 and r5 to
    // parent at 5.
    for (int i = 0; i < 5; ++i) appRule(owners[i], "com.a", i + 1, "r" + std::to_string(i + 1));
    // A sub-project's new rule goes just before its ancestors' first rule, so between r2 (2) and
    // r3 (3) gives 2.5. A project without ancestors goes after the last rule, 5 + 1 = 6. Parent's
    // own rules do not count as ancestors' rules.
    EXPECT_EQ(store_.priorityForNewRule(child.id), 2.5);
    EXPECT_EQ(store_.priorityForNewRule(top.id), 6);
    EXPECT_EQ(store_.priorityForNewRule(parent.id), 6);  // its own rules play no part

    ProjectRule r1 = rule("r1");
    r1.projectID = parent.id;
    // r1 becomes parent's rule at priority 1 with nothing before it, so child's new rule gets 1 -
    // 1 = 0. The grandchild's does too, since its ancestors include parent.
    store_.saveRule(r1, {});
    EXPECT_EQ(store_.priorityForNewRule(child.id), 0);
    Project grandchild = project("Grandchild", child.id);
    EXPECT_EQ(store_.priorityForNewRule(grandchild.id), 0);
}

TEST_F(ProjectStoreTest, ManualAssignmentWinsWhileItsProjectIsLive) {
    Project ruled = project("Ruled");
    Project manual = project("Manual");
    Project gone = project("Gone");
    store_.deleteProject(gone);
    appRule(ruled.id, "com.a", 1, "r");
    addSegments({segment("a", "com.a", kDay, 30), segment("b", "com.b", kDay + 86400, 40)});

    // An empty list and a list of unknown ids log nothing.
    auto logRows = changeLog().size();
    store_.assign({}, manual.id);
    store_.assign({"unknown"}, manual.id);
    EXPECT_EQ(changeLog().size(), logRows);

    // Repeated and unknown ids are skipped, so a and b log one entry each. The manual project
    // overrides rule r and carries no rule id, and the manual stamp is older than the row's update
    // stamp.
    store_.assign({"a", "b", "a", "unknown"}, manual.id);
    EXPECT_EQ(changeLog().size(), logRows + 2);
    for (const char* id : {"a", "b"}) {
        auto s = stored(id);
        EXPECT_EQ(s.manualProjectID, manual.id);
        EXPECT_EQ(attribution(id), (ProjectAssignment{manual.id, std::nullopt}));
        ASSERT_TRUE(s.manualHLC);
        EXPECT_LT(*s.manualHLC, s.updatedHLC);
    }
    EXPECT_EQ(rollups(kDayKey), (std::map<std::optional<std::string>, double>{{manual.id, 30}}));
    EXPECT_EQ(rollups("2024-01-02"),
              (std::map<std::optional<std::string>, double>{{manual.id, 40}}));

    // A manual assignment to a deleted project is stored but not used: a falls back to rule r, and
    // b, which no rule matches, to nothing.
    store_.assign({"a", "b"}, gone.id);
    EXPECT_EQ(stored("a").manualProjectID, gone.id);
    EXPECT_EQ(attribution("a"), (ProjectAssignment{ruled.id, "r"}));
    EXPECT_EQ(attribution("b"), ProjectAssignment{});

    store_.assign({"a"}, manual.id);
    // Clearing the manual project puts a back under rule r.
    store_.assign({"a"}, std::nullopt);
    EXPECT_EQ(stored("a").manualProjectID, std::nullopt);
    EXPECT_EQ(attribution("a"), (ProjectAssignment{ruled.id, "r"}));
    EXPECT_EQ(rollups(kDayKey), (std::map<std::optional<std::string>, double>{{ruled.id, 30}}));
}

TEST_F(ProjectStoreTest, LongIdListsAreTakenWhole) {
    Project p = project("P");
    std::vector<ActivitySegment> segments;
    std::vector<std::string> ids;
    for (int i = 0; i < 1201; ++i) {
        segments.push_back(segment("s" + std::to_string(i), "com.a", kDay + i, 1));
        ids.push_back(segments.back().id);
    }
    addSegments(segments);
    // All 1201 ids take effect, here and in the deletion below.
    store_.assign(ids, p.id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment WHERE project_id IS NOT NULL"), 1201);
    store_.deleteSegments(rowsOf(ids));
    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment WHERE deleted = 0"), 0);
    // The log holds one entry for the project, one per segment for the assignment and one per
    // segment for the deletion: 1 + 2 × 1201.
    EXPECT_EQ(count("SELECT COUNT(*) FROM change_log"), 1 + 2 * 1201);
}

TEST_F(ProjectStoreTest, DeletedSegmentsLoseTheirContextAndTheirTime) {
    Project p = project("P");
    auto kept = segment("kept", "com.a", kDay, 10);
    auto gone = folderSegment("gone", "com.a", kDay + 60, 50, "~/Code/app");
    gone.projectID = p.id;
    addSegments({kept, gone});

    auto logRows = changeLog().size();
    // An empty list, an unknown id and a rowid with no row log nothing; only "gone" is logged,
    // once, as a delete.
    store_.deleteSegments({});
    store_.deleteSegments(rowsOf({"gone", "unknown"}));
    store_.deleteSegments({123456});
    EXPECT_EQ(changeLog().size(), logRows + 1);
    EXPECT_EQ(changeLog().back().op, ChangeLogEntry::Operation::delete_);

    // The tombstone keeps its app, start and project but loses its context fields and window
    // title. Its 50 s leave the rollups, so only kept's 10 s remain.
    auto s = stored("gone");
    EXPECT_TRUE(s.deleted);
    EXPECT_EQ(s.contextType, std::nullopt);
    EXPECT_EQ(s.contextValue, std::nullopt);
    EXPECT_EQ(s.contextRoot, std::nullopt);
    EXPECT_EQ(s.windowTitle, std::nullopt);
    EXPECT_EQ(s.appID, "com.a");
    EXPECT_EQ(s.startedAt, gone.startedAt);
    EXPECT_EQ(s.projectID, p.id);
    EXPECT_EQ(rollups(kDayKey), (std::map<std::optional<std::string>, double>{{std::nullopt, 10}}));
}

// However many segments it had and whatever their rows hold, none stays on a deleted project,
// and the daily totals follow; rows of another version are otherwise kept as they were.
TEST_F(ProjectStoreTest, DeletingAProjectMovesEverySegmentOffIt) {
    Project gone = project("Gone");
    Project other = project("Other");
    appRule(gone.id, "com.a", 1, "gone.r");
    appRule(other.id, "com.b", 2, "other.r");
    std::vector<ActivitySegment> segments;
    // Odd indexes use com.a, which gone.r matches, and even ones use com.b, which other.r matches;
    // all start on gone by gone.r.
    for (int i = 0; i < 1100; ++i) {
        auto s = segment("s" + std::to_string(i), i % 2 ? "com.a" : "com.b", kDay + i * 10.0, 10);
        s.projectID = gone.id;
        s.ruleID = "gone.r";
        segments.push_back(s);
    }
    auto manual = segment("manual", "com.c", kDay + 20000, 100);
    manual.manualProjectID = gone.id;
    manual.projectID = gone.id;
    segments.push_back(manual);
    addSegments(segments);
    database_->writer().write([&](db::Connection& c) {
        // These are context types the store would not write itself. The delete still clears s1's
        // attribution and leaves both values as they were.
        c.exec("UPDATE activity_segment SET context_type = 'script' WHERE id = 's1'");
        c.exec("UPDATE activity_segment SET context_type = 'url ' WHERE id = 's2'");
        // A start no version writes: the row cannot be read at all.
        c.exec("UPDATE activity_segment SET started_at = 'soon' WHERE id = 's3'");
        // A rule row with an unknown match mode, which is still as written after the delete.
        db::execute(c,
                    "INSERT INTO project_rule VALUES ('odd', ?, 0, 1, 'most', 'dev', 0, 'h', 0)",
                    gone.id);
    });

    store_.deleteProject(gone);

    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment WHERE project_id = '" + gone.id + "'"),
              0);
    EXPECT_EQ(attribution("s1"), (ProjectAssignment{std::nullopt, std::nullopt}));
    EXPECT_EQ(attribution("s0"), (ProjectAssignment{other.id, "other.r"}));
    EXPECT_EQ(attribution("manual"), (ProjectAssignment{std::nullopt, std::nullopt}));
    EXPECT_EQ(all<std::string>("SELECT context_type FROM activity_segment WHERE id IN ('s1', "
                               "'s2') ORDER BY id"),
              (std::vector<std::string>{"script", "url "}));
    EXPECT_EQ(all<std::string>("SELECT match_mode FROM project_rule WHERE id = 'odd'"),
              std::vector<std::string>{"most"});
    // Even segments move to other: 550 × 10 = 5500. Odd ones become unassigned, except s3, whose
    // start cannot be read and so is absent from the day: 549 × 10 = 5490, plus manual's 100.
    EXPECT_EQ(rollups(kDayKey), (std::map<std::optional<std::string>, double>{
                                    {std::nullopt, 5490 + 100}, {other.id, 5500}}));
}

// Rows another program or version wrote: a child whose sort order is text, a rule whose match
// mode this version does not know, and a project stored under the same id as a blob by another
// device. The delete reaches every row of the subtree, readable or not, and never the blob twin.
TEST_F(ProjectStoreTest, DeletingAProjectReachesRowsItCannotReadAndNoOtherRowWithItsText) {
    Project top = project("Top");
    Project child = project("Child", top.id);
    Project odd = project("Odd", top.id);
    Project below = project("Below", odd.id);
    appRule(top.id, "com.top", 1, "top.r");
    appRule(odd.id, "com.odd", 2, "odd.r");
    database_->writer().write([&](db::Connection& c) {
        // Odd gets a text sort order, its rule an unknown match mode and top's condition an
        // unknown operator, and a blob copy of top's row is added for another device.
        db::execute(c, "UPDATE project SET sort_order = 'first' WHERE id = ?", odd.id);
        c.exec("UPDATE project_rule SET match_mode = 'most' WHERE id = 'odd.r'");
        c.exec("UPDATE project_rule_condition SET operator = 'like' WHERE id = 'top.r.c'");
        db::execute(c,
                    "INSERT INTO project SELECT CAST(id AS BLOB), parent_id, 'Theirs', '#000000', "
                    "NULL, 9, 0, 'other-device', 0, 'h', 0 FROM project WHERE id = ?",
                    top.id);
    });
    // liveProjects leaves out Odd and the blob twin, as the names show.
    auto live = read([](db::Connection& c) { return ProjectQueries::liveProjects(c); });
    std::set<std::string> names;
    for (const Project& p : live) names.insert(p.name);
    EXPECT_EQ(names, (std::set<std::string>{"Top", "Child", "Below"}));

    auto logBefore = changeLog().size();
    // The delete counts four projects (top, child, odd, below), two rules and two conditions,
    // eight log entries in all. Only the blob twin stays live, and a second delete finds nothing
    // and returns zero counts.
    EXPECT_EQ(store_.deleteProject(top), (ProjectStore::Deleted{4, 2, 2}));
    EXPECT_EQ(changeLog().size(), logBefore + 8);
    EXPECT_EQ(count("SELECT COUNT(*) FROM project WHERE deleted = 0"), 1);
    EXPECT_EQ(all<std::string>("SELECT typeof(id) || ' ' || name || ' ' || device_id FROM project "
                               "WHERE deleted = 0"),
              std::vector<std::string>{"blob Theirs other-device"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM project_rule WHERE deleted = 0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM project_rule_condition WHERE deleted = 0"), 0);
    EXPECT_EQ(all<std::string>("SELECT match_mode FROM project_rule WHERE id = 'odd.r'"),
              std::vector<std::string>{"most"});
    EXPECT_EQ(store_.deleteProject(top), ProjectStore::Deleted{});
    (void)child;
    (void)below;
}

// Slow rules never hold the writer: the store matches outside every transaction (a write begun
// in the middle of matching would fail, as accesses do not nest), and the result is the same.
TEST_F(ProjectStoreTest, RulesAreMatchedOutsideEveryTransaction) {
    int matched = 0;
    int inside = 0;
    // The matcher tries a write: if it ran inside a transaction, that write would throw db::Error
    // and raise `inside`.
    ProjectStore store(*database_, [&](RuleSet::Walker& rules, const ActivitySegment& segment) {
        ++matched;
        try {
            database_->writer().write([](db::Connection& c) { c.exec("SELECT 1"); });
        } catch (const db::Error&) {
            ++inside;
        }
        return rules.projectAssignment(segment);
    });
    Project gone = project("Gone");
    Project other = project("Other");
    appRule(gone.id, "com.a", 1, "gone.r");
    appRule(other.id, "com.b", 2, "other.r");
    std::vector<ActivitySegment> segments;
    std::vector<std::string> ids;
    for (int i = 0; i < 30; ++i) {
        segments.push_back(segment("s" + std::to_string(i), i % 2 ? "com.a" : "com.b", kDay + i, 1));
        ids.push_back(segments.back().id);
    }
    addSegments(segments);

    // Each of the 30 segments is matched once.
    store.assign(ids, std::nullopt);  // Let Rules Decide
    EXPECT_EQ(matched, 30);
    EXPECT_EQ(attribution("s1"), (ProjectAssignment{gone.id, "gone.r"}));
    EXPECT_EQ(attribution("s0"), (ProjectAssignment{other.id, "other.r"}));

    // The delete adds 15 matches, one for each segment gone.r held. Those segments end unassigned
    // at 1 s each, while the even segments' 15 s stay on other.
    store.deleteProject(gone);
    EXPECT_EQ(matched, 45);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(attribution("s1"), ProjectAssignment{});
    EXPECT_EQ(rollups(kDayKey),
              (std::map<std::optional<std::string>, double>{{std::nullopt, 15}, {other.id, 15}}));
}

// Quitting ends a re-attribution at its next step.
TEST_F(ProjectStoreTest, AQuitEndsAReattributionAtItsNextStep) {
    // The matcher asks to stop on its first call.
    ProjectStore store(*database_, [&](RuleSet::Walker& rules, const ActivitySegment& segment) {
        database_->requestStop();
        return rules.projectAssignment(segment);
    });
    Project p = project("P");
    addSegments({segment("a", "com.a", kDay, 10), segment("b", "com.a", kDay + 10, 10)});
    store.assign({"a", "b"}, p.id);
    // Neither segment ends with a manual project: the stop requested during matching cuts the call
    // short before that is stored.
    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment WHERE manual_project_id IS NOT NULL"), 0);
}

}  // namespace
}  // namespace kelto
