// The Search section while a word is typed, one key every 40 ms (faster than the pause), then
// until its hits are shown: the GUI thread must not stall on any keystroke or on the hits. The
// time runs from the last key to the hits shown (the 250 ms pause included), the stalls from
// the first key (the screen's construction and first show before it are not typing).

#include <QLineEdit>
#include <QTimer>

#include "mainwindow/search/search_screen.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

const Registrar typing("search-typing", [](Run& run) {
    auto& c = run.context();
    auto* s = run.keep(std::make_unique<SearchScreen>(c.database, c.environment(), nullptr));
    s->resize(1100, 720);
    s->show();
    auto* keys = new QTimer(s);
    keys->setInterval(40);
    QObject::connect(keys, &QTimer::timeout, s,
                     [&run, s, keys, word = QString("github"), at = 0]() mutable {
        if (at == 0) run.measureStallsFromNow();
        if (at + 1 == word.size()) {
            // The time counts from the last key (the pause and the search).
            run.measureTimeFromNow();
            keys->stop();
        }
        s->field()->insert(word.mid(at++, 1));
    });
    QObject::connect(&s->model(), &SearchScreenModel::changed, s, [&run, s] {
        const auto& state = s->model().state();
        if (state.query == "github" && !state.isSearching) run.complete();
    });
    keys->start();
});

}  // namespace
}  // namespace kelto::uibench
