// The Today and Reports sections over the data set: Today and the year to their first complete
// state, and a flush of the open segment while Today is shown.

#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <optional>

#include "mainwindow/reports/reports_screen.h"
#include "shell/kit/background_pool.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

constexpr int kSettleMs = 300;

ReportsScreen* screen(Run& run, Period period) {
    auto& c = run.context();
    auto* s = run.keep(
        std::make_unique<ReportsScreen>(c.database, nullptr, c.preferences, c.environment(),
                                        PeriodSelection{period, c.now}, [](Date) {}));
    s->resize(1100, 720);
    s->show();
    return s;
}

// Completes once the window has painted what it shows now: at the turn after its next paint, as
// the window paints it, not forced in the value's turn.
void completeWhenPainted(Run& run, QWidget* window) {
    class Filter : public QObject {
    public:
        Filter(Run& run, QWidget* window) : QObject(window), run_(run) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && !painted_) {
                painted_ = true;
                QTimer::singleShot(0, this, [this] { run_.complete(); });
            }
            return false;
        }

    private:
        Run& run_;
        bool painted_ = false;
    };
    window->installEventFilter(new Filter(run, window));
    window->update();
}

void firstState(Run& run, Period period) {
    ReportsScreen* s = screen(run, period);
    QObject::connect(&s->model(), &ReportsScreenModel::changed, s, [&run, s] {
        if (s->model().state().data.isLoaded) completeWhenPainted(run, s);
    });
}

const Registrar today("reports-today", [](Run& run) { firstState(run, Period::day); });
const Registrar year("reports-year", [](Run& run) { firstState(run, Period::year); });

// Once Today is shown and settled, the newest segment grows by a minute, written on the
// background pool as the recorder does; complete when Today shows the larger total. Time and
// gaps count from the write: the window's first show is reports-today's.
const Registrar flush("reports-today-flush", [](Run& run) {
    ReportsScreen* s = screen(run, Period::day);
    auto before = std::make_shared<std::optional<double>>();
    QObject::connect(&s->model(), &ReportsScreenModel::changed, s, [&run, s, before] {
        const auto& data = s->model().state().data;
        if (!data.isLoaded) return;
        if (!*before) {
            *before = data.stats.trackedSeconds;
            QTimer::singleShot(kSettleMs, s, [&run] {
                run.measureTimeFromNow();
                run.measureStallsFromNow();
                AppDatabase* database = &run.context().database;
                const double now = secondsSince1970(run.context().now);
                // Today's last segment that ends a minute or more before now, so all of the
                // minute counts.
                kit::backgroundPool().start([database, now] {
                    database->pool().write([now](db::Connection& c) {
                        db::execute(c,
                                    "UPDATE activity_segment SET ended_at = ended_at + 60 WHERE "
                                    "id = (SELECT id FROM activity_segment WHERE started_at > ? "
                                    "AND ended_at < ? ORDER BY ended_at DESC LIMIT 1)",
                                    now - 86400, now - 60);
                    });
                });
            });
            return;
        }
        if (data.stats.trackedSeconds > **before) completeWhenPainted(run, s);
    });
});

}  // namespace
}  // namespace kelto::uibench
