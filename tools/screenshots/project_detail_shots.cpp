// The project detail on its own, as the projects screen places it: a parent project with
// sub-projects over the fixture's week, an archived project deep in the tree, and a project
// without any time or rules. The sub-projects change the tree, so these shots draw from a copy
// of the fixture's activity of their own and leave the shared one as it is.

#include <QTemporaryDir>

#include <filesystem>
#include <memory>

#include "activity_dataset.h"
#include "core/uuid_v7.h"
#include "db/query.h"
#include "mainwindow/projects/project_detail_breakdown_view.h"
#include "mainwindow/projects/project_detail_model.h"
#include "mainwindow/projects/project_detail_view.h"
#include "platform/fake/fake_system_info.h"
#include "projects/project_queries.h"
#include "projects/project_store.h"
#include "projects/rule_applier.h"
#include "shot.h"

namespace kelto::shots {
namespace {

struct Tree {
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<AppDatabase> database;
    Project clientA;
    Project legacy;
    Project empty;
};

RuleCondition condition(RuleField field, RuleOperator op, std::string value, Date at) {
    RuleCondition c;
    c.id = KeltoID::make(at);
    c.field = field;
    c.op = op;
    c.value = std::move(value);
    c.createdAt = at;
    return c;
}

void addRule(ProjectStore& store, const Project& project, RuleCondition c, Date at) {
    ProjectRule rule;
    rule.id = KeltoID::make(at);
    rule.projectID = project.id;
    rule.priority = store.priorityForNewRule(project.id);
    rule.createdAt = at;
    store.saveRule(rule, {std::move(c)});
}

// The fixture's three weeks, with "Client A" split into "Web App" (its repository, with a
// "Legacy" part kept by hand and archived) and "Website" (its domain).
const Tree& tree(const Context& c) {
    static Tree t = [&] {
        Tree out;
        out.folder = std::make_unique<QTemporaryDir>();
        const std::filesystem::path file = (out.folder->path() + "/detail.sqlite").toStdString();
        out.database = std::make_unique<AppDatabase>(
            db::Pool::open(file, AppDatabase::configuration()), file, "Studio",
            platform::FakeSystemInfo("Studio", "Desktop1,1"));
        dataset::write(*out.database, c.calendar,
                       {.begin = c.calendar.adding(CalendarUnit::day, -20, c.now), .end = c.now,
                        .seed = 7});
        ProjectStore store(*out.database);
        for (const auto& p : out.database->pool().read(
                 [](db::Connection& db) { return ProjectQueries::liveProjects(db); })) {
            if (p.name == "Client A") out.clientA = p;
        }
        const Project web = store.createProject("Web App", "#3E63DD", "hammer", out.clientA.id);
        const Project site = store.createProject("Website", "#0095B8", std::nullopt, out.clientA.id);
        out.legacy = store.createProject("Legacy", "#AD7F58", "archivebox", web.id);
        addRule(store, web,
                condition(RuleField::folderRoot, RuleOperator::isUnder, "~/src/clienta-app", c.now),
                c.now);
        addRule(store, site,
                condition(RuleField::domain, RuleOperator::isUnder, "clienta.example.com", c.now),
                c.now);
        RuleApplier::reapply(*out.database, std::nullopt, 2000);
        // A few of the web app's segments of this week were kept for the old code by hand.
        const auto kept = out.database->pool().read([&](db::Connection& db) {
            return db::fetchAll<std::string>(
                db,
                "SELECT id FROM activity_segment WHERE project_id = ? AND started_at >= ?\n"
                "ORDER BY started_at LIMIT 40",
                web.id, c.calendar.adding(CalendarUnit::day, -2, c.now));
        });
        store.assign(kept, out.legacy.id);
        out.legacy.archived = true;
        store.updateProject(out.legacy);
        out.empty = store.createProject("Onboarding \u2013 new hires", "#E93D82", std::nullopt,
                                        std::nullopt);
        return out;
    }();
    return t;
}

Shot detail(Context& c, const Project& project, PeriodSelection selection, bool openGroup) {
    const Tree& t = tree(c);
    auto all = t.database->pool().read(
        [](db::Connection& db) { return ProjectQueries::liveProjects(db); });
    Project shown = project;
    for (const auto& p : all) {
        if (p.id == project.id) shown = p;
    }
    ProjectPaneInputs inputs;
    inputs.database = t.database.get();
    inputs.environment = c.environment();
    inputs.workspace = &c.workspace;
    inputs.project = shown;
    inputs.allProjects = std::move(all);
    inputs.selection = selection;
    inputs.pastActivity = &c.pastActivity;
    auto view = std::make_unique<ProjectDetailView>(inputs);
    ProjectDetailView* v = view.get();
    Shot shot{std::move(view), {760, 1000}, {}};
    shot.ready = [v, openGroup, opened = false]() mutable {
        if (!v->model().state().loaded) return false;
        if (openGroup && !opened && !v->model().state().groups.empty()) {
            v->breakdown()->setExpanded(0, true);
            opened = true;
            return false;
        }
        return true;
    };
    return shot;
}

const Registrar parent("project-detail-parent", [](Context& c) {
    return detail(c, tree(c).clientA, {Period::week, c.now}, true);
});
const Registrar archived("project-detail-archived", [](Context& c) {
    return detail(c, tree(c).legacy, {Period::month, c.now}, false);
});
const Registrar empty("project-detail-empty", [](Context& c) {
    return detail(c, tree(c).empty, {Period::week, c.now}, false);
});

}  // namespace
}  // namespace kelto::shots
