#include <gtest/gtest.h>

#include "mainwindow/projects/project_rule_actions.h"

#include "project_detail_fixture.h"
#include "shell/past_activity_updates.h"

namespace kelto {
namespace {

TEST(ProjectRuleActions, ReapplyStartsInWholeDaysBackFromTodaysStart) {
    // 2024-03-31 02:00 is skipped in Berlin: the week's days are not all 86 400 seconds.
    Calendar berlin("Europe/Berlin");
    Date now = dateFromSecondsSince1970(1712055600);  // 2024-04-02 13:00 CEST
    Date todaysStart = dateFromSecondsSince1970(1712008800);  // 2024-04-02 00:00 CEST
    struct Case {
        std::optional<int> days;
        std::optional<Date> start;
    } cases[] = {
        {7, todaysStart - 6 * 86400.0},
        {30, todaysStart - 29 * 86400.0},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(reapplyStart(c.days, now, berlin), c.start);
    // Six steps back cross the change: the start is 23:00 of 26 March, an hour before midnight.
    auto week = berlin.components(*reapplyStart(7, now, berlin));
    EXPECT_EQ(week.day, 26);
    EXPECT_EQ(week.hour, 23);
}

class ProjectRuleActionsTest : public testing::ProjectDetailFixture {
protected:
    // A rule of `project` with one window-title condition.
    void titleRule(const Project& project, const std::string& id, double priority, RuleOperator op,
                   const std::string& value) {
        ProjectRule rule;
        rule.id = id;
        rule.projectID = project.id;
        rule.priority = priority;
        RuleCondition condition;
        condition.id = id + ".c";
        condition.field = RuleField::windowTitle;
        condition.op = op;
        condition.value = value;
        store->saveRule(rule, {condition});
    }
};

// A re-apply that could not decide a rule on some segments says, at its end, which rule, on how
// many segments, and that those kept their projects, also when the detail that asked for it is
// gone by then; one that decided everything says nothing.
TEST_F(ProjectRuleActionsTest, AReapplyThatLeftSegmentsUndecidedSaysSoAtItsEnd) {
    const Project runaway = project("Runaway");
    const Project kelto = project("Kelto");
    titleRule(runaway, "slow", 1, RuleOperator::matchesRegex, "(.|.)+x");
    titleRule(kelto, "kelto", 2, RuleOperator::contains, "kelto");
    std::vector<ActivitySegment> segments;
    for (int i = 0; i < 3; ++i) {
        auto s = segment("long" + std::to_string(i), "com.a", at(5, 14, 9 + i), 60, kelto.id);
        s.ruleID = "kelto";
        s.windowTitle = "notes on the next release of kelto " + std::to_string(i);
        segments.push_back(s);
    }
    auto quick = segment("quick", "com.a", at(5, 14, 15), 60, std::nullopt);
    quick.windowTitle = "kelto";
    segments.push_back(quick);
    add(segments);

    PastActivityUpdates updates;
    std::vector<bool> busy;
    QObject::connect(&updates, &PastActivityUpdates::changed, &updates,
                     [&] { busy.push_back(updates.state().updating()); });
    auto actions = std::make_unique<ProjectRuleActions>(
        *database, kelto, environment(), updates,
        [](const std::string& error) { ADD_FAILURE() << error; }, nullptr);
    const auto reapplied = [&](bool detailGone) {
        busy.clear();
        pool.hold();
        actions->reapply(std::nullopt);
        if (detailGone) actions.reset();
        pool.release();
        return QTest::qWaitFor([&] {
            pool.settle();
            return busy.size() == 2;
        });
    };
    ASSERT_TRUE(reapplied(true));
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    const auto& notices = updates.state().notices;
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].toStdString(),
              QStringLiteral("The rule \u201CWindow title matches pattern \u2068(.|.)+x\u2069\u201D of "
                             "\u201C\u2068Runaway\u2069\u201D could not be decided on 3 segments: "
                             "its pattern takes too long on them. Those segments kept their "
                             "projects.").toStdString());
    for (const char* id : {"long0", "long1", "long2", "quick"}) {
        EXPECT_EQ(database->pool().read([&](db::Connection& c) {
            return ProjectQueries::segmentProjectName(c, id);
        }), "Kelto") << id;
    }

    store->deleteRule(*database->pool().read([](db::Connection& c) {
        return db::fetchOne<ProjectRule>(c, "SELECT * FROM project_rule WHERE id = 'slow'");
    }));
    actions = std::make_unique<ProjectRuleActions>(
        *database, kelto, environment(), updates,
        [](const std::string& error) { ADD_FAILURE() << error; }, nullptr);
    ASSERT_TRUE(reapplied(false));
    EXPECT_EQ(notices.size(), 1u);
}

}  // namespace
}  // namespace kelto
