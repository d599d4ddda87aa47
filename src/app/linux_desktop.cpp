#include "app/linux_desktop.h"

#include <cstdlib>

#include "platform/fallback_accessibility.h"
#include "platform/linux/desktop_accessibility.h"
#include "platform/linux/linux_automation_scripts.h"
#include "platform/linux/linux_event_store.h"
#include "platform/linux/linux_system_info.h"
#include "platform/linux/logind_event_source.h"
#include "platform/linux/x11_accessibility.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_idle_clock.h"
#include "platform/linux/x11_workspace.h"

namespace kelto {

std::unique_ptr<LinuxDesktop> LinuxDesktop::open(std::string& problem) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !name[0]) {
        problem =
            "DISPLAY is not set. Kelto records the windows of an X display (X11 or "
            "XWayland) and needs one to run.";
        return nullptr;
    }
    auto display = platform::X11Display::open();
    // Application switches come on a connection of their own.
    auto events = platform::X11Display::open();
    if (!display || !events) {
        problem = std::string("Could not connect to the X display \"") + name + "\".";
        return nullptr;
    }
    std::unique_ptr<LinuxDesktop> desktop(new LinuxDesktop);
    desktop->display_ = display;
    desktop->workspace_ = std::make_unique<platform::X11Workspace>(display, std::move(events));
    desktop->systemEvents_ = std::make_unique<platform::LogindEventSource>();
    desktop->idleClock_ = std::make_shared<platform::X11IdleClock>(display);
    desktop->accessibility_ = platform::desktopAccessibility(display);
    // Applications that do not speak to the accessibility bus still show their titles.
    if (!dynamic_cast<platform::X11Accessibility*>(desktop->accessibility_.get())) {
        desktop->accessibility_ = std::make_shared<platform::FallbackAccessibility>(
            desktop->accessibility_, std::make_shared<platform::X11Accessibility>(display));
    }
    desktop->automation_ = std::make_shared<platform::LinuxAutomationScripts>();
    desktop->systemInfo_ = std::make_unique<platform::LinuxSystemInfo>();
    desktop->eventStore_ =
        std::make_shared<platform::LinuxEventStore>(platform::LinuxEventStore::Folders::standard());
    return desktop;
}

LinuxDesktop::~LinuxDesktop() = default;

AppState::Platform LinuxDesktop::platform(const platform::UserDefaults& defaults) const {
    return {*workspace_, *systemEvents_, idleClock_, accessibility_,
            automation_, *systemInfo_,   defaults,   eventStore_};
}

}  // namespace kelto
