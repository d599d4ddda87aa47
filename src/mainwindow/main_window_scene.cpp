/*
 * Wires the main window into the application: registerMainWindow gives the router a builder that
 * makes a self-deleting MainWindowView from the app state's services, and plugInScreens attaches
 * one screen factory per sidebar section plus the export sheet factory.
 */
#include "mainwindow/main_window_scene.h"

#include "mainwindow/apps/apps_screen.h"
#include "mainwindow/export/export_sheet.h"
#include "mainwindow/main_window_view.h"
#include "mainwindow/projects/projects_screen.h"
#include "mainwindow/reports/reports_screen.h"
#include "mainwindow/search/search_screen.h"
#include "mainwindow/timeline/timeline_screen.h"
#include "shell/app_state.h"
#include "shell/window_router.h"

namespace kelto {

void plugInScreens(MainWindowView& view, kit::Preferences& preferences) {
    view.setScreenFactory(SidebarItem::timeline, TimelineScreen::factory());
    view.setScreenFactory(SidebarItem::projects, ProjectsScreen::factory());
    // Today and Reports both get a reports screen factory; each build is handed the section it is
    // made for.
    view.setScreenFactory(SidebarItem::today, ReportsScreen::factory());
    view.setScreenFactory(SidebarItem::reports, ReportsScreen::factory());
    view.setScreenFactory(SidebarItem::apps, AppsScreen::factory());
    view.setScreenFactory(SidebarItem::search, SearchScreen::factory());
    view.setExportSheetFactory(ExportSheet::factory(preferences));
    // Each section's screen plugs in here:
    //     view.setScreenFactory(SidebarItem::…, factory);
    //     view.setExportSheetFactory(factory);
}

void registerMainWindow(WindowRouter& router, const AppState& state,
                        kit::Preferences& preferences) {
    // The lambda keeps the state and the preferences by reference, so both must outlive every
    // window it builds; each call makes a new view.
    router.registerWindow(WindowRouter::main, [&state, &preferences]() -> QWidget* {
        auto* view = new MainWindowView({state.startupError(), state.database(),
                                         state.calendar(), &preferences, &state.workspace(),
                                         &state.pastActivity()});
        view->setAttribute(Qt::WA_DeleteOnClose);
        plugInScreens(*view, preferences);
        return view;
    });
}

}  // namespace kelto
