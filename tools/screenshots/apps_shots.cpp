// The Apps section on the fixture's week with the first app selected and its detail (its trend
// as a chart, and read as a table), and on the day with the busiest app's hourly sparklines.

#include <QToolButton>

#include "mainwindow/apps/app_detail_view.h"
#include "mainwindow/apps/apps_screen.h"
#include "mainwindow/reports/chart_with_table.h"
#include "mainwindow/reports/trend_chart.h"
#include "screen_ready.h"
#include "shot.h"

namespace kelto::shots {
namespace {

Shot apps(Context& c, Period period, bool table = false) {
    auto screen = std::make_unique<AppsScreen>(c.database, c.workspace, c.environment(),
                                               PeriodSelection{period, c.now});
    AppsScreen* s = screen.get();
    Shot shot{std::move(screen), {1100, 720}, {}};
    shot.ready = [s, table] {
        if (!appsReady(*s)) return false;
        ChartWithTable* wrapper = s->detail()->trend()->wrapper();
        if (table && !wrapper->showsTable()) wrapper->toggleButton()->click();
        return true;
    };
    return shot;
}

const Registrar week("apps-week", [](Context& c) { return apps(c, Period::week); });
const Registrar weekTable("apps-week-table", [](Context& c) { return apps(c, Period::week, true); });
const Registrar day("apps-day", [](Context& c) { return apps(c, Period::day); });

}  // namespace
}  // namespace kelto::shots
