// The Projects section over the three-year data set: its first complete state for a year; and
// accepting a suggested folder that holds 10 000 unassigned segments, from the button to the
// new project selected, while the rules are re-applied in the background.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>
#include <string>
#include <vector>

#include "db/records.h"
#include "mainwindow/projects/projects_screen.h"
#include "platform/fake/fake_system_info.h"
#include "shell/kit/background_pool.h"
#include "storage/rollups.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

ProjectsScreen* screen(Run& run, AppDatabase& database, PeriodSelection selection) {
    auto* s = run.keep(
        std::make_unique<ProjectsScreen>(database, run.context().pastActivity,
                                         run.context().environment(), selection));
    s->resize(1100, 720);
    s->show();
    return s;
}

const Registrar year("projects-year", [](Run& run) {
    auto& c = run.context();
    ProjectsScreen* s = screen(run, c.database, {Period::year, c.now});
    QObject::connect(&s->model(), &ProjectsScreenModel::changed, s, [&run, s] {
        if (s->model().state().data.isLoaded) run.complete();
    });
});

// A database of its own, so that accepting leaves the data set as it was.
struct Folder {
    QTemporaryDir folder;
    std::unique_ptr<AppDatabase> database;
};

// 10 000 unassigned segments under one folder over the ten days before `now`.
void fill(AppDatabase& database, Date now) {
    const std::string device = database.localDevice().id;
    database.writer().write([&](db::Connection& db) {
        for (int i = 0; i < 10000; ++i) {
            ActivitySegment s;
            s.id = "bench-" + std::to_string(i);
            s.appID = "org.gnome.TextEditor";
            s.startedAt = now - 10 * 86400 + i * 80.0;
            s.endedAt = s.startedAt + 60;
            s.contextType = ContextType::file;
            s.contextValue = "~/Code/big/file" + std::to_string(i % 50) + ".cpp";
            s.contextRoot = "~/Code/big";
            s.deviceID = device;
            s.createdAt = s.startedAt;
            s.updatedHLC = "0";
            db::insert(db, s);
        }
        Rollups::rebuildAll(db);
    });
}

const Registrar accept("projects-accept-suggestion", [](Run& run) {
    Folder* f = run.keep(std::make_unique<Folder>());
    const Date now = run.context().now;
    // Written on the pool: preparing the data is not the screen's work.
    kit::backgroundPool().start([&run, f, now] {
        const std::filesystem::path file = (f->folder.path() + "/bench.sqlite").toStdString();
        f->database = std::make_unique<AppDatabase>(
            db::Pool::open(file, AppDatabase::configuration()), file, "Bench",
            platform::FakeSystemInfo("Bench", "Desktop1,1"));
        fill(*f->database, now);
        QMetaObject::invokeMethod(qApp, [&run, f, now] {
            ProjectsScreen* s = screen(run, *f->database, {Period::week, now});
            auto accepted = std::make_shared<bool>(false);
            QObject::connect(&s->model(), &ProjectsScreenModel::changed, s, [&run, s, accepted] {
                const auto& state = s->model().state();
                if (!*accepted && !state.data.suggestions.empty()) {
                    *accepted = true;
                    // The time and the stalls count from the click, not from filling the
                    // fixture and showing the screen.
                    run.measureTimeFromNow();
                    run.measureStallsFromNow();
                    s->model().accept(state.data.suggestions.front());
                } else if (*accepted && !state.busyMessage && state.selectedProject) {
                    run.complete();
                }
            });
        }, Qt::QueuedConnection);
    });
});

}  // namespace
}  // namespace kelto::uibench
