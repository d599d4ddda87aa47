// The rule editor with four conditions (one pattern that does not compile, one too slow to match
// reliably) and its preview over the fixture's activity, and the order of every project's rules:
// the fixture's, and a long rule beside a disabled one.

#include <memory>

#include "core/uuid_v7.h"
#include "db/query.h"
#include "mainwindow/projects/rule_editor_model.h"
#include "mainwindow/projects/rule_editor_sheet.h"
#include "mainwindow/projects/rule_order_model.h"
#include "mainwindow/projects/rule_order_sheet.h"
#include "platform/fake/fake_system_info.h"
#include "projects/project_queries.h"
#include "projects/project_store.h"
#include "shot.h"

namespace kelto::shots {
namespace {

// Leaves ruleID and createdAt at their defaults. Callers give the id or replace it.
RuleCondition condition(std::string id, RuleField field, RuleOperator op, std::string value) {
    RuleCondition c;
    c.id = std::move(id);
    c.field = field;
    c.op = op;
    c.value = std::move(value);
    return c;
}

const Registrar editor("projects-rule-editor", [](Context& c) {
    auto projects = c.database.pool().read(
        [](db::Connection& db) { return ProjectQueries::liveProjects(db); });
    // Without any live project, a default Project is used and the rule's projectID takes its
    // default id.
    Project project = projects.empty() ? Project{} : projects.front();
    ProjectRule rule;
    rule.id = KeltoID::make(c.now);
    rule.projectID = project.id;
    rule.matchMode = RuleMatchMode::any;
    // The conditions c2 and c4 are the bad pattern and the slow pattern. Saving does nothing.
    auto sheet = std::make_unique<RuleEditorSheet>(
        c.database, project, rule,
        std::vector<RuleCondition>{
            condition("c1", RuleField::domain, RuleOperator::isUnder, "github.com"),
            condition("c2", RuleField::windowTitle, RuleOperator::matchesRegex, "release (notes"),
            condition("c3", RuleField::path, RuleOperator::isUnder, "~/src"),
            condition("c4", RuleField::windowTitle, RuleOperator::matchesRegex, "(x+x+)+y")},
        [](const ProjectRule&, const std::vector<RuleCondition>&) {}, c.environment());
    RuleEditorSheet* s = sheet.get();
    Shot shot{std::move(sheet), {}, {}};
    // Waits until the preview exists, has apps, has settled, and every pattern has been checked,
    // so both pattern warnings are drawn.
    shot.ready = [s] {
        const auto& state = s->model().state();
        return state.preview && !state.apps.empty() && s->model().previewSettled() &&
               s->model().patternsChecked();
    };
    return shot;
});

Shot orderSheet(Context& c, AppDatabase& database) {
    auto sheet = std::make_unique<RuleOrderSheet>(database, c.environment());
    RuleOrderSheet* s = sheet.get();
    Shot shot{std::move(sheet), {600, 420}, {}};
    // Ready once loading is done and at least one project's rules are listed.
    shot.ready = [s] {
        return !s->model().state().busy && !s->model().state().entries.empty();
    };
    return shot;
}

const Registrar order("projects-rule-order", [](Context& c) { return orderSheet(c, c.database); });

// Rules of their own, so the fixture's projects keep theirs: one whose condition is a whole
// paragraph, one switched off, and short ones around them.
AppDatabase& hostileRulesDatabase() {
    // Built once on first use and shared by every later call. The database lives for the rest of
    // the process.
    static AppDatabase* database = [] {
        auto* db = AppDatabase::inMemory("Studio", platform::FakeSystemInfo("Studio", "Model1,1"))
                       .release();
        ProjectStore store(*db);
        // A fixed instant for every id and creation time, independent of c.now.
        const Date created = dateFromSecondsSince1970(1764000000);
        const Project client = store.createProject("Client Portal", "#FF9500", std::nullopt, {});
        const Project writing = store.createProject("Writing", "#AF52DE", std::nullopt, {});
        std::string paragraph = "Quarterly planning notes for the client portal ";
        while (paragraph.size() < 600) paragraph += "and its many follow-up meetings ";
        int next = 1;
        // Priorities follow call order, 1 to 4, across both projects. Each condition's empty id is
        // replaced by a fresh one. Returns the rule as saved, which setRuleEnabled then takes.
        const auto rule = [&](const Project& project, std::vector<RuleCondition> conditions) {
            ProjectRule r;
            r.id = KeltoID::make(created);
            r.projectID = project.id;
            r.priority = next++;
            r.createdAt = created;
            for (RuleCondition& c : conditions) c.id = KeltoID::make(created);
            return store.saveRule(r, conditions);
        };
        rule(client,
             {condition("", RuleField::domain, RuleOperator::isUnder, "portal.example.com")});
        rule(client, {condition("", RuleField::windowTitle, RuleOperator::contains, paragraph)});
        const ProjectRule off =
            rule(writing, {condition("", RuleField::path, RuleOperator::isUnder, "~/Drafts")});
        store.setRuleEnabled(off, false);
        rule(writing, {condition("", RuleField::app, RuleOperator::equals, "org.kde.ghostwriter")});
        return db;
    }();
    return *database;
}

const Registrar hostileOrder("projects-rule-order-long-and-disabled", [](Context& c) {
    return orderSheet(c, hostileRulesDatabase());
});

}  // namespace
}  // namespace kelto::shots
