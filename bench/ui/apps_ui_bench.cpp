// The Apps section over the last year of the data set: the time to its first complete state
// (list, sparklines and the first app's detail with its breakdown) and typing into its filter.

#include <QLineEdit>
#include <QTimer>

#include <functional>

#include "mainwindow/apps/app_detail_view.h"
#include "mainwindow/apps/apps_screen.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

// The Apps section for the year; `shown` is called once the first app's detail shows its
// breakdown.
AppsScreen* openYear(Run& run, std::function<void(AppsScreen*)> shown) {
    auto& c = run.context();
    auto* s = run.keep(std::make_unique<AppsScreen>(c.database, c.workspace, c.environment(),
                                                    PeriodSelection{Period::year, c.now}));
    s->resize(1100, 720);
    s->show();
    // The detail is made after the list's first paint; it is complete once its breakdown is in.
    QObject::connect(s, &AppsScreen::detailReplaced, s, [s, shown] {
        QObject::connect(&s->detail()->model(), &AppDetailModel::changed, s, [s, shown, done = false]() mutable {
            if (done || !s->detail() || s->detail()->model().state().groups.empty()) return;
            done = true;
            shown(s);
        });
    });
    return s;
}

const Registrar yearFirstState("apps-year", [](Run& run) {
    openYear(run, [&run](AppsScreen*) { run.complete(); });
});

// Types a word into the filter of the year's shown detail (the browser: 85 000 items), one key
// every 40 ms, and completes when the detail shows the whole word's matches. Timed and its gaps
// counted from the first key.
const Registrar yearFilterTyping("apps-year-filter-typing", [](Run& run) {
    openYear(run, [&run](AppsScreen* s) {
        run.measureTimeFromNow();
        run.measureStallsFromNow();
        const QString word = "roadmap";
        auto* keys = new QTimer(s);
        keys->setInterval(40);
        QObject::connect(keys, &QTimer::timeout, s, [s, keys, word, at = 0]() mutable {
            s->filter()->insert(word.mid(at++, 1));
            if (at == word.size()) keys->stop();
        });
        QObject::connect(&s->detail()->model(), &AppDetailModel::changed, s, [&run, s, word] {
            if (s->detail()->model().state().shownSearch == word.toStdString()) run.complete();
        });
        keys->start();
    });
});

}  // namespace
}  // namespace kelto::uibench
