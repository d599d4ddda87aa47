// The project detail of the busiest project of the data set's last year, over that year: the
// pane's widgets and model, complete with the first observed value.

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <optional>

#include "mainwindow/projects/project_detail_model.h"
#include "mainwindow/projects/project_detail_view.h"
#include "projects/project_queries.h"
#include "shell/kit/background_pool.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

struct Busiest {
    Project project;
    std::vector<Project> all;
};

// Calls `then` with the busiest project of the year around now, found once (on the background
// pool, so the search is not counted as a stall of the pane) and kept for the other runs.
void withBusiestProject(Run& run, std::function<void(const Busiest&)> then) {
    static std::optional<Busiest> known;
    if (known) return then(*known);
    Context* c = &run.context();
    kit::backgroundPool().start([c, then = std::move(then)] {
        const auto days = PeriodSelection{Period::year, c->now}.dayRange(c->calendar);
        Busiest busiest = c->database.pool().read([&](db::Connection& db) {
            Busiest out;
            out.all = ProjectQueries::liveProjects(db);
            const auto seconds = ProjectQueries::seconds(db, days);
            double most = -1;
            for (const auto& p : out.all) {
                auto it = seconds.find(p.id);
                const double s = it == seconds.end() ? 0 : it->second;
                if (s > most) {
                    most = s;
                    out.project = p;
                }
            }
            return out;
        });
        QMetaObject::invokeMethod(
            qApp,
            [busiest = std::move(busiest), then] {
                known = busiest;
                then(*known);
            },
            Qt::QueuedConnection);
    });
}

const Registrar year("project-detail-busiest-year", [](Run& run) {
    withBusiestProject(run, [&run](const Busiest& busiest) {
        auto& c = run.context();
        ProjectPaneInputs inputs;
        inputs.database = &c.database;
        inputs.environment = c.environment();
    inputs.workspace = &c.workspace;
        inputs.project = busiest.project;
        inputs.allProjects = busiest.all;
        inputs.selection = {Period::year, c.now};
        inputs.pastActivity = &c.pastActivity;
        auto* view = run.keep(std::make_unique<ProjectDetailView>(inputs));
        view->resize(760, 1000);
        view->show();
        QObject::connect(&view->model(), &ProjectDetailModel::changed, view, [&run, view] {
            if (view->model().state().loaded) run.complete();
        });
    });
});

}  // namespace
}  // namespace kelto::uibench
