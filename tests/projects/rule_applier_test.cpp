#include <gtest/gtest.h>

#include "project_fixture.h"
#include "projects/rule_applier.h"

#include <functional>
#include <utility>

namespace kelto {
namespace {

constexpr double kDay = 1704067200;  // 2024-01-01 00:00 UTC

using testing::segment;
using Seconds = std::map<std::optional<std::string>, double>;

class RuleApplierTest : public testing::ProjectFixture {
protected:
    int update(const std::vector<std::string>& ids) {
        auto rules = database_->rules().current();
        return database_->writer().write([&](db::Connection& c) {
            std::vector<ActivitySegment> segments;
            for (const auto& id : ids) {
                segments.push_back(*db::fetchOne<ActivitySegment>(
                    c, "SELECT * FROM activity_segment WHERE id = ?", id));
            }
            return RuleApplier::update(segments, *rules, c);
        });
    }
    // Marks the day's rollups so that a rebuild shows.
    void markRollups(const std::string& day) {
        database_->writer().write([&](db::Connection& c) {
            db::execute(c, "UPDATE daily_rollup SET seconds = 999 WHERE day = ?", day);
        });
    }

    Project a_ = project("A");
    Project b_ = project("B");
};

TEST_F(RuleApplierTest, OnlyChangedAttributionsAreWrittenAndOnlyProjectChangesCount) {
    appRule(a_.id, "com.a", 1, "ra");
    appRule(a_.id, "com.a2", 2, "ra2");
    auto same = segment("same", "com.a", kDay, 10);
    same.projectID = a_.id;
    same.ruleID = "ra";
    auto ruleOnly = segment("ruleOnly", "com.a2", kDay + 3 * 86400, 20);
    ruleOnly.projectID = a_.id;
    ruleOnly.ruleID = "ra";
    // Recorded at UTC-5: its day is Jan 2 although it starts on Jan 3 in UTC.
    auto moves = segment("moves", "com.a", kDay + 2 * 86400 + 3600, 30, -5 * 3600);
    moves.projectID = b_.id;
    addSegments({same, ruleOnly, moves});
    markRollups("2024-01-02");
    markRollups("2024-01-04");

    testing::StatementCounter updates(*database_, "UPDATE activity_segment");
    EXPECT_EQ(update({"same", "ruleOnly", "moves"}), 1);
    EXPECT_EQ(updates.count(), 2);
    EXPECT_EQ(attribution("ruleOnly"), (ProjectAssignment{a_.id, "ra2"}));
    EXPECT_EQ(attribution("moves"), (ProjectAssignment{a_.id, "ra"}));
    // Only the moved segment's day is rebuilt: its 30 s went from B to A.
    EXPECT_EQ(rollups("2024-01-02"), (Seconds{{a_.id, 30}}));
    EXPECT_EQ(rollups("2024-01-03"), Seconds{});
    EXPECT_EQ(rollups("2024-01-04"), (Seconds{{a_.id, 999}}));
}

TEST_F(RuleApplierTest, ALiveManualProjectWinsAndADeletedOneFallsBackToTheRules) {
    appRule(a_.id, "com.a", 1, "ra");
    Project gone = project("Gone");
    auto manual = segment("manual", "com.a", kDay, 10);
    manual.manualProjectID = b_.id;
    auto orphaned = segment("orphaned", "com.a", kDay, 10);
    orphaned.manualProjectID = gone.id;
    orphaned.projectID = gone.id;
    addSegments({manual, orphaned});
    store_.deleteProject(gone);  // re-attributes the orphaned segment already
    EXPECT_EQ(attribution("orphaned"), (ProjectAssignment{a_.id, "ra"}));

    EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 2000), 1);
    EXPECT_EQ(attribution("manual"), (ProjectAssignment{b_.id, std::nullopt}));
    EXPECT_EQ(attribution("orphaned"), (ProjectAssignment{a_.id, "ra"}));
    EXPECT_EQ(stored("orphaned").manualProjectID, gone.id);
}

TEST_F(RuleApplierTest, ReapplyRunsOneTransactionPerFullBatchAndOneMore) {
    appRule(a_.id, "com.a", 1, "ra");
    struct Case {
        int segments;
        int transactions;
    } cases[] = {{1999, 1}, {2000, 2}, {4001, 3}};
    for (const auto& c : cases) {
        database_->writer().write([](db::Connection& db) {
            db.exec("DELETE FROM activity_segment");
            db.exec("DELETE FROM daily_rollup");
        });
        std::vector<ActivitySegment> segments;
        for (int i = 0; i < c.segments; ++i) {
            segments.push_back(segment("s" + std::to_string(i), "com.a", kDay + i * 60, 30));
        }
        addSegments(segments);
        testing::StatementCounter transactions(*database_, "BEGIN IMMEDIATE");
        EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 2000), c.segments);
        EXPECT_EQ(transactions.count(), c.transactions) << c.segments << " segments";
        EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment WHERE project_id IS NULL"), 0);
    }
}

TEST_F(RuleApplierTest, EqualStartsAcrossABatchBoundaryAreEachVisitedOnce) {
    appRule(a_.id, "com.a", 1, "ra");
    std::vector<ActivitySegment> segments;
    for (const char* id : {"g", "c", "e", "a", "f", "b", "d"}) {
        segments.push_back(segment(id, "com.a", kDay, 5));
    }
    segments.push_back(segment("later", "com.a", kDay + 10, 5));
    auto dead = segment("dead", "com.a", kDay, 5);
    dead.deleted = true;
    segments.push_back(dead);
    addSegments(segments);

    auto rules = database_->rules().current();
    std::vector<std::string> visited;
    RuleApplier::Cursor cursor{-1e300, ""};
    for (;;) {
        auto batch = RuleApplier::applyBatch(*database_, *rules, cursor, 3);
        if (!batch.last) break;
        visited.push_back(batch.last->id);
        cursor = *batch.last;
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"c", "f", "later"}));

    database_->writer().write([](db::Connection& c) {
        c.exec("UPDATE activity_segment SET project_id = NULL, rule_id = NULL");
    });
    EXPECT_EQ(RuleApplier::reapply(*database_, std::nullopt, 3), 8);
    EXPECT_EQ(attribution("dead"), ProjectAssignment{});
}

TEST_F(RuleApplierTest, ReapplyFromAStartTimeIncludesThatInstant) {
    appRule(a_.id, "com.a", 1, "ra");
    addSegments({segment("before", "com.a", kDay - 0.5, 5), segment("at", "com.a", kDay, 5),
                 segment("after", "com.a", kDay + 1, 5)});
    EXPECT_EQ(RuleApplier::reapply(*database_, dateFromSecondsSince1970(kDay), 2000), 2);
    EXPECT_EQ(attribution("before"), ProjectAssignment{});
    EXPECT_EQ(attribution("at"), (ProjectAssignment{a_.id, "ra"}));
}

// A change of projects or rules between two batches of a walk: the walk ends with every
// segment as the latest rules attribute it, and none pointing at a deleted project or rule.
TEST_F(RuleApplierTest, AChangeDuringAWalkDecidesEveryBatch) {
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"project deleted", [this] { store_.deleteProject(b_); }},
        {"rule deleted", [this] { store_.deleteRule(rule("rb")); }},
        {"rule disabled", [this] { store_.setRuleEnabled(rule("rb"), false); }},
        {"rule saved before it", [this] { appRule(a_.id, "com.b", 0, "ra"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database_->writer().write([](db::Connection& db) {
            db.exec("DELETE FROM activity_segment");
            db.exec("DELETE FROM project_rule_condition");
            db.exec("DELETE FROM project_rule");
            db.exec("UPDATE project SET deleted = 0");
        });
        database_->reloadRules();
        appRule(b_.id, "com.b", 1, "rb");
        std::vector<ActivitySegment> segments;
        for (int i = 0; i < 10; ++i) {
            segments.push_back(segment("s" + std::to_string(i), "com.b", kDay + i * 60, 30));
        }
        addSegments(segments);

        bool changed = false;
        RuleApplier::reapply(*database_, std::nullopt, 3, [&] {
            if (!std::exchange(changed, true)) c.change();
        });
        EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment s JOIN project p ON p.id = "
                        "s.project_id WHERE p.deleted = 1"),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM activity_segment s JOIN project_rule r ON r.id = "
                        "s.rule_id WHERE r.deleted = 1 OR r.enabled = 0"),
                  0);
        // A fresh walk with the same rules finds nothing left to change.
        testing::StatementCounter updates(*database_, "UPDATE activity_segment");
        RuleApplier::reapply(*database_, std::nullopt, 2000);
        EXPECT_EQ(updates.count(), 0);
    }
}

}  // namespace
}  // namespace kelto
