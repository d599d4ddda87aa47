// The main window on each section with its screen once loaded, also in a small window, with the
// start-up error page, and with the date popover open.

#include <QToolButton>

#include <string>
#include <utility>

#include "mainwindow/date_popover.h"
#include "mainwindow/main_window_scene.h"
#include "mainwindow/main_window_view.h"
#include "mainwindow/period_toolbar.h"
#include "screen_ready.h"
#include "shot.h"

namespace kelto::shots {
namespace {

const QSize kWindow(1100, 720);
const QSize kSmallWindow(760, 560);

std::unique_ptr<MainWindowView> window(Context& c, MainWindowServices services) {
    services.preferences = &c.preferences;
    services.workspace = &c.workspace;
    services.pastActivity = &c.pastActivity;
    return std::make_unique<MainWindowView>(std::move(services), c.environment());
}

Shot sectionShot(Context& c, SidebarItem section, Period period, QSize size) {
    auto view = window(c, {std::nullopt, &c.database, nullptr, nullptr});
    plugInScreens(*view, c.preferences);
    view->model().setPeriod(period);
    view->model().setSection(section);
    MainWindowView* v = view.get();
    Shot shot{std::move(view), size, {}};
    shot.ready = [v] { return sectionReady(v->screen()); };
    return shot;
}

// Each section in the default window and, as "-narrow", in a small one.
struct Section {
    const char* name;
    SidebarItem item;
    Period period;
};
constexpr Section kSections[] = {
    {"today", SidebarItem::today, Period::day},
    {"timeline", SidebarItem::timeline, Period::week},
    {"apps", SidebarItem::apps, Period::week},
    {"projects", SidebarItem::projects, Period::month},
    {"reports", SidebarItem::reports, Period::week},
    {"search", SidebarItem::search, Period::day},
};

const bool sectionsRegistered = [] {
    for (const Section& s : kSections) {
        for (const auto& [suffix, size] : {std::pair{"", kWindow}, {"-narrow", kSmallWindow}}) {
            Registrar(std::string("mainwindow-") + s.name + suffix, [s, size](Context& c) {
                return sectionShot(c, s.item, s.period, size);
            });
        }
    }
    return true;
}();

// Past activity being updated, at the sidebar's foot, over Reports; also in a small window.
const bool updatingRegistered = [] {
    for (const auto& [suffix, size] : {std::pair{"", kWindow}, {"-narrow", kSmallWindow}}) {
        Registrar(std::string("mainwindow-updating-past-activity") + suffix,
                  [size](Context& c) {
                      c.pastActivity.begin();
                      return sectionShot(c, SidebarItem::reports, Period::week, size);
                  });
    }
    return true;
}();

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
