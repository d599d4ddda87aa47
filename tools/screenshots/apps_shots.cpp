// The Apps section on the fixture's week with the first app selected and its detail, and on
// the day with the busiest app's hourly sparklines.

#include "mainwindow/apps/apps_screen.h"
#include "shot.h"

namespace kelto::shots {
namespace {

Shot apps(Context& c, Period period) {
    auto screen = std::make_unique<AppsScreen>(c.database, c.workspace, c.environment(),
                                               PeriodSelection{period, c.now});
    AppsScreen* s = screen.get();
    Shot shot{std::move(screen), {1100, 720}, {}};
    shot.ready = [s] {
        const auto& state = s->model().state();
        return state.data.isLoaded && s->detail() && !s->detail()->model().state().groups.empty();
    };
    return shot;
}

const Registrar week("apps-week", [](Context& c) { return apps(c, Period::week); });
const Registrar day("apps-day", [](Context& c) { return apps(c, Period::day); });

}  // namespace
}  // namespace kelto::shots
