// The Apps section over the last year of the data set: the time to its first complete state
// (list, sparklines and the first app's detail).

#include "mainwindow/apps/apps_screen.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

const Registrar yearFirstState("apps-year", [](Run& run) {
    auto& c = run.context();
    auto* s = run.keep(std::make_unique<AppsScreen>(c.database, c.workspace, c.environment(),
                                                    PeriodSelection{Period::year, c.now}));
    s->resize(1100, 720);
    s->show();
    QObject::connect(&s->model(), &AppsScreenModel::changed, s, [&run, s] {
        if (s->model().state().data.isLoaded) run.complete();
    });
});

}  // namespace
}  // namespace kelto::uibench
