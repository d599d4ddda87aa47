#include "mainwindow/projects/project_detail_model.h"

#include <gtest/gtest.h>

#include "core/uuid_v7.h"
#include "project_detail_fixture.h"
#include "support/log_capture.h"

namespace kelto::testing {
namespace {

using ProjectDetailModelTest = ProjectDetailFixture;

std::vector<double> totals(const ProjectDetailModel::State& state) {
    std::vector<double> out;
    for (const auto& card : state.totals) out.push_back(card.seconds);
    return out;
}

std::vector<std::string> subprojects(const ProjectDetailModel::State& state) {
    std::vector<std::string> out;
    for (const auto& row : state.subprojects) {
        out.push_back(row.project.name + (row.direct ? " (own)" : "") + " " +
                      std::to_string(static_cast<int>(row.seconds)));
    }
    return out;
}

// Each condition made later than the one before.
RuleCondition titleCondition(std::string value) {
    static double created = 1'700'000'000;
    RuleCondition c;
    c.id = KeltoID::make(currentDate());
    c.createdAt = dateFromSecondsSince1970(created++);
    c.field = RuleField::windowTitle;
    c.op = RuleOperator::contains;
    c.value = std::move(value);
    return c;
}

ProjectRule newRule(const std::string& projectID, double priority) {
    ProjectRule r;
    r.id = KeltoID::make(currentDate());
    r.projectID = projectID;
    r.priority = priority;
    return r;
}

// P > C > G (archived), and O beside them. The toggle decides whether the sub-projects' time
// counts; the rules are always P's own, live ones.
TEST_F(ProjectDetailModelTest, ShowsTheProjectWithOrWithoutItsSubprojects) {
    const Project p = project("P");
    const Project c = project("C", p.id);
    Project g = project("G", c.id);
    g.archived = true;
    store->updateProject(g);
    const Project o = project("O");
    const auto first = store->saveRule(newRule(p.id, 2), {titleCondition("b"), titleCondition("a")});
    const auto empty = store->saveRule(newRule(p.id, 1), {});
    store->deleteRule(store->saveRule(newRule(p.id, 0), {titleCondition("gone")}));
    store->saveRule(newRule(c.id, 3), {titleCondition("child")});
    add({segment("p", "app.one", at(5, 15, 9), 600, p.id),
         segment("c", "app.two", at(5, 15, 10), 1200, c.id),
         segment("g", "app.two", at(5, 14, 10), 300, g.id),
         segment("o", "app.one", at(5, 15, 11), 5000, o.id)});

    auto& model = open(p, {Period::week, now});
    EXPECT_FALSE(model.state().loaded);
    EXPECT_EQ(totals(model.state()), (std::vector<double>{0, 0, 0, 0}));
    settle();
    const auto& state = model.state();
    EXPECT_EQ(model.includedIDs(), (std::set<std::string>{p.id, c.id, g.id}));
    EXPECT_EQ(totals(state), (std::vector<double>{1800, 2100, 2100, 2100}));
    EXPECT_EQ(subprojects(state), (std::vector<std::string>{"C 1200", "P (own) 600", "G 300"}));
    EXPECT_TRUE(state.hasSubprojects);
    ASSERT_EQ(state.rules.size(), 2u);
    EXPECT_EQ(state.rules[0].id, empty.id);
    EXPECT_EQ(state.rules[1].id, first.id);
    EXPECT_FALSE(state.conditions.contains(empty.id));
    ASSERT_EQ(state.conditions.at(first.id).size(), 2u);
    EXPECT_EQ(state.conditions.at(first.id)[0].value, "b");
    EXPECT_EQ(state.appNames.at("app.one"), "Name of app.one");

    model.setIncludesSubprojects(false);
    EXPECT_EQ(model.includedIDs(), std::set<std::string>{p.id});
    settle();
    EXPECT_EQ(totals(model.state()), (std::vector<double>{600, 600, 600, 600}));
    EXPECT_EQ(subprojects(model.state()), std::vector<std::string>{"P (own) 600"});
    ASSERT_EQ(model.state().apps.size(), 1u);
    EXPECT_EQ(model.state().apps[0].appName, "Name of app.one");

    // A project without anything below it reads the same either way and shows no sub-projects.
    auto& other = open(o, {Period::week, now});
    EXPECT_EQ(other.includedIDs(), std::set<std::string>{o.id});
    other.setIncludesSubprojects(false);
    EXPECT_EQ(other.includedIDs(), std::set<std::string>{o.id});
    settle();
    EXPECT_FALSE(other.state().hasSubprojects);
    EXPECT_TRUE(other.state().subprojects.empty());
}

// The window shows a past week; the cards still count today, this week, this month and this
// year from now, while the daily figures and the segments are those of the week shown.
TEST_F(ProjectDetailModelTest, CountsTheCardsFromNowAndTheSectionsFromThePeriod) {
    const Project p = project("P");
    add({segment("today", "app.one", at(5, 15, 10), 3600, p.id),
         segment("monday", "app.one", at(5, 13, 10), 1800, p.id),
         segment("past-week", "app.two", at(5, 6, 10), 2700, p.id),
         segment("this-month", "app.one", at(5, 2, 10), 1000, p.id),
         segment("this-year", "app.one", at(1, 10, 10), 500, p.id),
         segment("last-year", "app.one", at(12, 30, 10, 2023), 400, p.id),
         segment("unassigned", "app.two", at(5, 6, 11), 900, std::nullopt)});
    const PeriodSelection pastWeek{Period::week, at(5, 8)};

    auto& model = open(p, pastWeek);
    settle();
    EXPECT_EQ(totals(model.state()), (std::vector<double>{3600, 5400, 9100, 9600}));
    EXPECT_TRUE(model.state().hasActivity);
    ASSERT_EQ(model.state().apps.size(), 1u);
    EXPECT_EQ(model.state().apps[0].seconds, 2700);
    EXPECT_EQ(model.state().buckets.size(), 7u);
    EXPECT_TRUE(model.state().trend.scale.usesMinutes);
    // The table lists every day of the week, those without time too.
    const auto& table = model.state().trend.table;
    EXPECT_EQ(table.columns, (QStringList{"Day", "Time"}));
    ASSERT_EQ(table.rows.size(), 7u);
    EXPECT_EQ(table.rows[1], (QStringList{"Mon, May 6", "45m"}));
    EXPECT_EQ(table.rows[2].last(), "0s");
    EXPECT_TRUE(table.summary.startsWith("Time per day on "));

    const auto request =
        ProjectDetailRequest::make(p.id, {p.id}, pastWeek, now, calendar);
    std::vector<std::string> segments;
    const auto data = database->pool().read([&](db::Connection& c) {
        return ProjectDetail::read(c, request,
                                   [&](const SegmentView& s) { segments.emplace_back(s.id); });
    });
    EXPECT_EQ(data.daily, (std::map<std::string, double>{{"2024-05-06", 2700}}));
    EXPECT_EQ(segments, std::vector<std::string>{"past-week"});

    // A period without time: zero totals stay four cards, the trend keeps its bars.
    model.setSelection({Period::month, at(3, 1)});
    settle();
    EXPECT_FALSE(model.state().hasActivity);
    EXPECT_EQ(model.state().buckets.size(), 31u);
}

// A read that fails shows the empty detail, says so in the log and is not retried while the
// period and the included projects stay.
TEST_F(ProjectDetailModelTest, EmptiesTheDetailWhenItsReadFails) {
    const Project p = project("P");
    const auto rule = store->saveRule(newRule(p.id, 1), {titleCondition("x")});
    add({segment("today", "app.one", at(5, 15, 10), 3600, p.id)});
    auto& model = open(p, {Period::day, now});
    settle();
    ASSERT_EQ(totals(model.state()), (std::vector<double>{3600, 3600, 3600, 3600}));

    LogCapture log("database");
    // An unreadable row is passed over; a missing table fails the read.
    database->writer().write([&](db::Connection& c) {
        c.exec("ALTER TABLE project_rule_condition RENAME TO condition_aside");
        db::execute(c, "UPDATE project_rule SET priority = priority WHERE id = ?", rule.id);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().rules.empty(); }, 10000));
    EXPECT_EQ(totals(model.state()), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_FALSE(model.state().hasActivity);
    EXPECT_TRUE(model.state().loaded);
    EXPECT_EQ(log.occurrences("Could not load the project detail"), 1);

    // Another period reads again.
    database->writer().write([&](db::Connection& c) {
        c.exec("ALTER TABLE condition_aside RENAME TO project_rule_condition");
    });
    model.setSelection({Period::week, now});
    settle();
    EXPECT_EQ(totals(model.state()), (std::vector<double>{3600, 3600, 3600, 3600}));
}

// The header follows the screen's newer copies of the project without reading again.
TEST_F(ProjectDetailModelTest, FollowsTheProjectsEdits) {
    const Project top = project("Top");
    Project p = project("P", top.id);
    auto& model = open(p, {Period::day, now});
    settle();
    EXPECT_EQ(model.state().parentPath, "Top");
    EXPECT_EQ(model.state().archiveActionTitle, "Archive");
    EXPECT_FALSE(model.state().hasSubprojects);

    p.archived = true;
    p.name = "Renamed";
    const Project child = project("Child", p.id);
    auto all = allProjects();
    for (auto& each : all) {
        if (each.id == p.id) each = p;
    }
    model.setProject(p, all);
    EXPECT_EQ(model.state().project.name, "Renamed");
    EXPECT_EQ(model.state().archiveActionTitle, "Unarchive");
    EXPECT_TRUE(model.state().hasSubprojects);
    EXPECT_EQ(model.includedIDs(), (std::set<std::string>{p.id, child.id}));
    // Its parent deleted, the project shows no path.
    std::erase_if(all, [&](const Project& each) { return each.id == top.id; });
    model.setProject(p, all);
    EXPECT_EQ(model.state().parentPath, std::nullopt);
}

}  // namespace
}  // namespace kelto::testing
