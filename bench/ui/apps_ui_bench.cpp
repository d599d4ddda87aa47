// The Apps section over the last year of the data set: the time to its first complete state
// (list, sparklines and the first app's detail with its breakdown).

#include "mainwindow/apps/app_detail_view.h"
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
    // The detail is made when the list arrives; it is complete once its breakdown is in.
    QObject::connect(&s->model(), &AppsScreenModel::changed, s, [&run, s, watched = (AppDetailView*)nullptr]() mutable {
        if (!s->model().state().data.isLoaded || !s->detail() || s->detail() == watched) return;
        watched = s->detail();
        QObject::connect(&watched->model(), &AppDetailModel::changed, s, [&run, s] {
            if (s->detail() && !s->detail()->model().state().groups.empty()) run.complete();
        });
    });
});

}  // namespace
}  // namespace kelto::uibench
