// The rule editor with four conditions (one pattern that does not compile, one too slow to match
// reliably) and its preview over the fixture's activity, and the order of every project's rules.

#include <memory>

#include "core/uuid_v7.h"
#include "db/query.h"
#include "mainwindow/projects/rule_editor_model.h"
#include "mainwindow/projects/rule_editor_sheet.h"
#include "mainwindow/projects/rule_order_model.h"
#include "mainwindow/projects/rule_order_sheet.h"
#include "projects/project_queries.h"
#include "shot.h"

namespace kelto::shots {
namespace {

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
    Project project = projects.empty() ? Project{} : projects.front();
    ProjectRule rule;
    rule.id = KeltoID::make(c.now);
    rule.projectID = project.id;
    rule.matchMode = RuleMatchMode::any;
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
    shot.ready = [s] {
        const auto& state = s->model().state();
        return state.preview && !state.apps.empty() && s->model().previewSettled() &&
               s->model().patternsChecked();
    };
    return shot;
});

const Registrar order("projects-rule-order", [](Context& c) {
    auto sheet = std::make_unique<RuleOrderSheet>(c.database, c.environment());
    RuleOrderSheet* s = sheet.get();
    Shot shot{std::move(sheet), {600, 420}, {}};
    shot.ready = [s] {
        return !s->model().state().busy && !s->model().state().entries.empty();
    };
    return shot;
});

}  // namespace
}  // namespace kelto::shots
