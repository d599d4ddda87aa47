// Switching the main window's sections: each switch discards one screen and builds the next
// (no screens are plugged in here, so this is the window's own cost). One switch every 10 ms,
// so the heartbeat sees the longest single stall.

#include <QListWidget>
#include <QTimer>

#include "mainwindow/main_window_view.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

constexpr int kSwitches = 100;

const Registrar switching("mainwindow-switch-sections-100", [](Run& run) {
    Context& c = run.context();
    auto* view = run.keep(std::make_unique<MainWindowView>(
        MainWindowServices{std::nullopt, &c.database, nullptr, &c.preferences, &c.workspace},
        c.environment()));
    view->resize(1100, 720);
    view->show();
    auto* timer = run.keep(std::make_unique<QTimer>());
    timer->setInterval(10);
    auto switches = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, view, [&run, view, timer, switches] {
        const auto sections = allCases<SidebarItem>();
        view->sidebar()->setCurrentRow(
            static_cast<int>(sections[*switches % sections.size()]));
        if (++*switches == kSwitches) {
            timer->stop();
            run.complete();
        }
    });
    timer->start();
});

}  // namespace
}  // namespace kelto::uibench
