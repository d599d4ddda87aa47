/*
 * Polls whether a section screen of the main window has finished loading, so a screenshot waits
 * for it. Each known screen type is checked through its model's state, and any other type counts
 * as not ready.
 */
#include "screen_ready.h"

#include "mainwindow/apps/app_detail_view.h"
#include "mainwindow/apps/apps_screen.h"
#include "mainwindow/projects/projects_screen.h"
#include "mainwindow/reports/reports_screen.h"
#include "mainwindow/search/search_screen.h"
#include "mainwindow/timeline/timeline_screen.h"

namespace kelto::shots {

bool appsReady(AppsScreen& screen) {
    if (!screen.model().state().data.isLoaded) return false;
    AppDetailView* detail = screen.detail();
    // Ready only once a detail view exists, holds at least one group and has stopped building its
    // rows.
    return detail && !detail->model().state().groups.empty() && !detail->buildingRows();
}

bool sectionReady(SectionScreen* screen) {
    if (auto* s = dynamic_cast<AppsScreen*>(screen)) return appsReady(*s);
    if (auto* s = dynamic_cast<ReportsScreen*>(screen)) return s->model().state().data.isLoaded;
    if (auto* s = dynamic_cast<TimelineScreen*>(screen)) return s->model().state().data.isLoaded;
    if (auto* s = dynamic_cast<ProjectsScreen*>(screen)) return s->model().state().data.isLoaded;
    // Search has no loaded flag, so the screen counts as ready as soon as no search is running.
    if (auto* s = dynamic_cast<SearchScreen*>(screen)) return !s->model().state().isSearching;
    return false;
}

}  // namespace kelto::shots
