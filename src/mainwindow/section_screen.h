#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

#include "core/date.h"
#include "mainwindow/sidebar_item.h"
#include "reporting/period.h"
#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;
class CalendarService;
class PastActivityUpdates;
class ToolbarSlot;
namespace kit {
class Preferences;
}
namespace platform {
class Workspace;
}

// What the main window hands a section's screen when it builds it.
struct SectionInputs {
    SidebarItem section;
    AppDatabase& database;
    // None when the program runs without a calendar service.
    CalendarService* calendar = nullptr;
    // The screens' preferences (zoom, grouping, …).
    kit::Preferences& preferences;
    // Opens web addresses and reveals files: the program's workspace.
    platform::Workspace& workspace;
    // The clock, the user's calendar and the pool the screen's model works with.
    kit::Environment environment;
    // The window's effective selection: always a day on Today and Timeline.
    PeriodSelection selection;
    // Search only: the field takes focus now and whenever a new token arrives.
    std::int64_t searchFocusToken = 0;
    // Today and Reports: a day opened from the report becomes the window's selection.
    std::function<void(Date day)> showDay;
    // Search: opens the day of a result on the Timeline.
    std::function<void(Date day)> openTimeline;
    // Where the screen adds its own toolbar items; emptied when the screen goes.
    ToolbarSlot& toolbar;
    // Where re-applying the rules to past activity runs: the window shows it and its end.
    PastActivityUpdates& pastActivity;
};

// The screen of one section. The window builds it through the section's factory when the
// section is entered and deletes it when the section is left, so view-local state never
// survives a switch (Today and Reports get separate screens). While the section stays, new
// values arrive through the setters below, only when they changed.
//
// A screen plugs in with one line in plugInScreens() (main_window_scene.cpp):
//
//     view.setScreenFactory(SidebarItem::timeline, TimelineScreen::factory());
//
// where the factory builds the screen from the inputs and adds its own toolbar items:
//
//     [](const SectionInputs& in, QWidget* parent) -> SectionScreen* {
//         auto* screen = new TimelineScreen(in, parent);
//         in.toolbar.addAction(screen->inspectorAction());
//         return screen;
//     }
class SectionScreen : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void setSelection(const PeriodSelection& selection) { (void)selection; }
    virtual void setSearchFocusToken(std::int64_t token) { (void)token; }
};

using SectionScreenFactory = std::function<SectionScreen*(const SectionInputs&, QWidget* parent)>;

}  // namespace kelto
