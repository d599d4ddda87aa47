// The main window on each section with its screen once loaded, with the start-up error page, and
// with the date popover open.

#include <QToolButton>

#include "mainwindow/date_popover.h"
#include "mainwindow/main_window_scene.h"
#include "mainwindow/main_window_view.h"
#include "mainwindow/period_toolbar.h"
#include "screen_ready.h"
#include "shot.h"

namespace kelto::shots {
namespace {

const QSize kWindow(1100, 720);

std::unique_ptr<MainWindowView> window(Context& c, MainWindowServices services) {
    services.preferences = &c.preferences;
    services.workspace = &c.workspace;
    return std::make_unique<MainWindowView>(std::move(services), c.environment());
}

Shot sectionShot(Context& c, SidebarItem section, Period period) {
    auto view = window(c, {std::nullopt, &c.database, nullptr, nullptr});
    plugInScreens(*view, c.preferences);
    view->model().setPeriod(period);
    view->model().setSection(section);
    MainWindowView* v = view.get();
    Shot shot{std::move(view), kWindow, {}};
    shot.ready = [v] { return sectionReady(v->screen()); };
    return shot;
}

const Registrar today("mainwindow-today", [](Context& c) {
    return sectionShot(c, SidebarItem::today, Period::day);
});
const Registrar timeline("mainwindow-timeline", [](Context& c) {
    return sectionShot(c, SidebarItem::timeline, Period::week);
});
const Registrar apps("mainwindow-apps", [](Context& c) {
    return sectionShot(c, SidebarItem::apps, Period::week);
});
const Registrar projects("mainwindow-projects", [](Context& c) {
    return sectionShot(c, SidebarItem::projects, Period::month);
});
const Registrar reports("mainwindow-reports", [](Context& c) {
    return sectionShot(c, SidebarItem::reports, Period::week);
});
const Registrar search("mainwindow-search", [](Context& c) {
    return sectionShot(c, SidebarItem::search, Period::day);
});

const Registrar startupError("mainwindow-startup-error", [](Context& c) {
    return Shot{window(c, {"unable to open database file: /home/ada/.local/share/Kelto/"
                           "kelto.sqlite (<b>SQLITE_CANTOPEN</b>)",
                           nullptr, nullptr, nullptr}),
                kWindow,
                {}};
});

// A popup is a window of its own and would not be in the picture: here it is drawn as a child
// of the window, where it would appear under the date button.
const Registrar datePopover("mainwindow-date-popover", [](Context& c) {
    auto view = window(c, {std::nullopt, &c.database, nullptr, nullptr});
    view->model().setSection(SidebarItem::reports);
    view->model().setPeriod(Period::week);
    MainWindowView* shown = view.get();
    auto* popover = new DatePopover(view->model(), view.get());
    popover->setWindowFlags(Qt::Widget);
    Shot shot{std::move(view), kWindow, {}};
    shot.ready = [shown, popover] {
        QToolButton* button = shown->periodToolbar().dateButton();
        popover->resize(popover->sizeHint());
        popover->move(button->mapTo(shown, QPoint(0, button->height())));
        popover->show();
        popover->raise();
        return true;
    };
    return shot;
});

}  // namespace
}  // namespace kelto::shots
