// The Timeline section on the busiest day of the data set: its first complete state, a zoom from
// 40 to 1 440 points per hour in steps while the day is shown, and a flush of the open segment.

#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "mainwindow/timeline/timeline_canvas.h"
#include "mainwindow/timeline/timeline_screen.h"
#include "shell/kit/background_pool.h"
#include "storage/activity_queries.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

// Found once, on the first run (a read of the rollups), and kept for the others.
Date busiestDay(Context& c) {
    static const Date day = [&] {
        const DayRange all{"0000-01-01", DayKey::string(c.now, c.calendar)};
        auto totals = c.database.pool().read(
            [&](db::Connection& db) { return ActivityQueries::dailyTotals(db, std::nullopt, all); });
        auto busiest = std::max_element(totals.begin(), totals.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
        if (busiest == totals.end()) return c.now;
        int y = 0, m = 0, d = 0;
        std::sscanf(busiest->first.c_str(), "%d-%d-%d", &y, &m, &d);
        return c.calendar.date(y, m, d, 12);
    }();
    return day;
}

TimelineScreen* screen(Run& run) {
    auto& c = run.context();
    TimelineScreen::Options options;
    options.calendar = c.calendar;
    const Date now = c.now;
    options.now = [now] { return now; };
    auto* s = run.keep(std::make_unique<TimelineScreen>(
        c.database, nullptr, c.preferences, PeriodSelection{Period::day, busiestDay(c)}, options));
    s->resize(1100, 720);
    s->show();
    return s;
}

const Registrar firstState("timeline-busiest-day", [](Run& run) {
    TimelineScreen* s = screen(run);
    QObject::connect(&s->model(), &TimelineScreenModel::changed, s, [&run, s] {
        if (s->model().state().data.isLoaded) run.complete();
    });
});

const Registrar zoom("timeline-busiest-day-zoom", [](Run& run) {
    TimelineScreen* s = screen(run);
    auto started = std::make_shared<bool>(false);
    QObject::connect(&s->model(), &TimelineScreenModel::changed, s, [&run, s, started] {
        if (!s->model().state().data.isLoaded || *started) return;
        *started = true;
        // One step every 20 ms, each a layout and a repaint of the whole window.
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
});

// A flush of the open segment: one of the day's segments grows by a minute, written on the
// background pool as the recorder would; complete when the screen shows the new end.
const Registrar flush("timeline-busiest-day-flush", [](Run& run) {
    TimelineScreen* s = screen(run);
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
});

}  // namespace
}  // namespace kelto::uibench
