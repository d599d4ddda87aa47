#pragma once

namespace kelto {

class AppState;
class MainWindowView;
class WindowRouter;

namespace kit {
class Preferences;
}

// Gives the window every section's screen and the export sheet.
void plugInScreens(MainWindowView& view, kit::Preferences& preferences);

// Registers the window "main" with the router: each open builds a fresh MainWindowView (Timeline,
// today as a day) over the state's database, calendar service and start-up error, with every
// section's screen plugged in; closing the window deletes it. The state and the preferences
// must outlive the router's windows.
void registerMainWindow(WindowRouter& router, const AppState& state,
                        kit::Preferences& preferences);

}  // namespace kelto
