// The Timeline section on the busiest day of the data set: its first complete state, a zoom from
// 40 to 1 440 points per hour in steps while the day is shown, and a flush of the open segment.

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "mainwindow/timeline/timeline_canvas.h"
#include "mainwindow/timeline/timeline_screen.h"
#include "shell/kit/background_pool.h"
#include "storage/activity_queries.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

// Calls `then` with the busiest day, found once (a read of the rollups on the background pool,
// so the search is not counted as a stall of the screen) and kept for the other runs.
void withBusiestDay(Run& run, std::function<void(Date)> then) {
    static std::optional<Date> known;
    if (known) return then(*known);
    Context* c = &run.context();
    kit::backgroundPool().start([c, then = std::move(then)] {
        const DayRange all{"0000-01-01", DayKey::string(c->now, c->calendar)};
        auto totals = c->database.pool().read(
            [&](db::Connection& db) { return ActivityQueries::dailyTotals(db, std::nullopt, all); });
        auto busiest = std::max_element(totals.begin(), totals.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
        Date day = c->now;
        if (busiest != totals.end()) {
            int y = 0, m = 0, d = 0;
            std::sscanf(busiest->first.c_str(), "%d-%d-%d", &y, &m, &d);
            day = c->calendar.date(y, m, d, 12);
        }
        QMetaObject::invokeMethod(qApp, [day, then] {
            known = day;
            then(day);
        }, Qt::QueuedConnection);
    });
}

TimelineScreen* screen(Run& run, Date day) {
    auto& c = run.context();
    auto* s = run.keep(std::make_unique<TimelineScreen>(c.database, nullptr, c.preferences,
                                                        c.workspace, c.environment(),
                                                        PeriodSelection{Period::day, day}));
    s->resize(1100, 720);
    s->show();
    return s;
}

const Registrar firstState("timeline-busiest-day", [](Run& run) {
    withBusiestDay(run, [&run](Date day) {
        TimelineScreen* s = screen(run, day);
        QObject::connect(&s->model(), &TimelineScreenModel::changed, s, [&run, s] {
            if (s->model().state().data.isLoaded) run.complete();
        });
    });
});

// One step every 20 ms from 40 to 1 440 points per hour, each a layout and a repaint.
void zoomIn(Run& run, TimelineScreen* s) {
    auto started = std::make_shared<bool>(false);
    QObject::connect(&s->model(), &TimelineScreenModel::changed, s, [&run, s, started] {
        if (!s->model().state().data.isLoaded || *started) return;
        *started = true;
        auto* steps = new QTimer(s);
        auto height = std::make_shared<double>(40);
        QObject::connect(steps, &QTimer::timeout, s, [&run, s, steps, height] {
            s->model().setHourHeight(*height);
            s->repaint();
            *height *= 1.25;
            if (*height > 1440) {
                steps->stop();
                run.complete();
            }
        });
        steps->start(20);
    });
}

// A flush of the open segment: one of the day's segments grows by a minute, written on the
// background pool as the recorder would; complete when the screen shows the new end.
void flushOpenSegment(Run& run, TimelineScreen* s) {
    auto written = std::make_shared<std::optional<Date>>();
    QObject::connect(&s->model(), &TimelineScreenModel::changed, s, [&run, s, written] {
        const auto& data = s->model().state().data;
        if (!data.isLoaded || data.segments.empty()) return;
        // The day's first segment: the last one may be cut at midnight.
        const TimelineSegment& last = data.segments.front();
        if (!*written) {
            const Date end = last.endedAt + 60.0;
            *written = end;
            AppDatabase* database = &run.context().database;
            const std::string id = last.id;
            kit::backgroundPool().start([database, id, end] {
                database->pool().write([&](db::Connection& c) {
                    db::execute(c, "UPDATE activity_segment SET ended_at = ? WHERE id = ?",
                                secondsSince1970(end), id);
                });
            });
            return;
        }
        if (last.endedAt >= **written) {
            s->repaint();
            run.complete();
        }
    });
}

const Registrar zoom("timeline-busiest-day-zoom", [](Run& run) {
    withBusiestDay(run, [&run](Date day) { zoomIn(run, screen(run, day)); });
});

const Registrar flush("timeline-busiest-day-flush", [](Run& run) {
    withBusiestDay(run, [&run](Date day) { flushOpenSegment(run, screen(run, day)); });
});

}  // namespace
}  // namespace kelto::uibench
