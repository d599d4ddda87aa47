#pragma once

namespace kelto {
class AppsScreen;
class SectionScreen;
}  // namespace kelto

namespace kelto::shots {

// The Apps section shows its list and the chosen app's detail, built to its last row.
bool appsReady(AppsScreen& screen);

// The main window's section screen shows what it loaded: its model holds the period's data (a
// search has finished) and what the screen builds after that is built. False for no screen.
bool sectionReady(SectionScreen* screen);

}  // namespace kelto::shots
