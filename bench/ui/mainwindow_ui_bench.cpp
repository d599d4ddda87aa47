// Switching the main window's sections with every screen plugged in, as the program does: each
// switch discards one screen and builds the next. One switch every 10 ms, so the heartbeat sees
// the longest single stall. The window's own first show (the Timeline, fonts, the style) comes
// before and does not count: the switching starts half a second after it.

#include <QListWidget>
#include <QTimer>

#include "mainwindow/main_window_scene.h"
#include "mainwindow/main_window_view.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

constexpr int kSwitches = 100;
constexpr int kSettleMs = 500;

const Registrar switching("mainwindow-switch-sections-100", [](Run& run) {
    Context& c = run.context();
    auto* view = run.keep(std::make_unique<MainWindowView>(
        MainWindowServices{std::nullopt, &c.database, nullptr, &c.preferences, &c.workspace,
                           &c.pastActivity},
        c.environment()));
    plugInScreens(*view, c.preferences);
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
    QTimer::singleShot(kSettleMs, timer, [&run, timer] {
        run.measureStallsFromNow();
        timer->start();
    });
});

}  // namespace
}  // namespace kelto::uibench
