// The kit's own loads: a year of app usage through a keyed task, and the same read kept live
// by an observation delivered to the GUI thread.

#include <QTimer>

#include "shell/kit/gui_executor.h"
#include "shell/kit/keyed_task.h"
#include "storage/activity_queries.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

DayRange lastYear(const Context& c) {
    return {DayKey::string(c.calendar.adding(CalendarUnit::year, -1, c.now), c.calendar),
            DayKey::string(c.now, c.calendar)};
}

// The harness's own floor: nothing but 100 ms of an idle GUI thread.
const Registrar idle("kit-idle-100ms", [](Run& run) {
    auto* receiver = run.keep(std::make_unique<QObject>());
    QTimer::singleShot(100, receiver, [&run] { run.complete(); });
});

const Registrar keyedTask("kit-keyed-task-year-of-apps", [](Run& run) {
    auto* receiver = run.keep(std::make_unique<QObject>());
    using Task = kit::KeyedTask<DayRange, std::vector<AppUsage>>;
    auto* task = run.keep(std::make_unique<Task>(receiver, [&run](std::vector<AppUsage>) {
        run.complete();
    }));
    AppDatabase* database = &run.context().database;
    const DayRange days = lastYear(run.context());
    task->setKey(days, [database, days] {
        return database->pool().read(
            [&](db::Connection& db) { return ActivityQueries::appUsage(db, days); });
    });
});

const Registrar observation("kit-observation-year-of-apps", [](Run& run) {
    auto* receiver = run.keep(std::make_unique<QObject>());
    const DayRange days = lastYear(run.context());
    run.keep(std::make_unique<db::Observation>(run.context().database.observe(
        [days](db::Connection& db) { return ActivityQueries::appUsage(db, days); },
        kit::guiExecutor(receiver), [&run](const std::vector<AppUsage>&) { run.complete(); })));
});

}  // namespace
}  // namespace kelto::uibench
