#include "app/linux_desktop.h"

#include <QIcon>

#include <cstdlib>

#include "menubar/menu_bar_title.h"
#include "platform/linux/desktop_accessibility.h"
#include "platform/linux/desktop_application_icons.h"
#include "platform/linux/desktop_applications.h"
#include "platform/linux/desktop_event_source.h"
#include "platform/linux/desktop_privacy_settings.h"
#include "platform/linux/freedesktop_notifier.h"
#include "platform/linux/linux_automation_scripts.h"
#include "platform/linux/linux_event_store.h"
#include "platform/linux/linux_system_info.h"
#include "platform/linux/logind_event_source.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_idle_clock.h"
#include "platform/linux/x11_workspace.h"

namespace kelto {
namespace {

// The desktop's icon theme; Adwaita where no platform theme names one.
std::string iconThemeName() {
    const QString name = QIcon::themeName();
    return name.isEmpty() ? std::string("Adwaita") : name.toStdString();
}

}  // namespace

std::optional<std::string> LinuxDesktop::displayProblem() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !name[0]) {
        return "DISPLAY is not set. Kelto records the windows of an X display (X11 or "
               "XWayland) and needs one to run.";
    }
    if (!platform::X11Display::open()) {
        return std::string("Could not connect to the X display \"") + name + "\".";
    }
    return std::nullopt;
}

std::unique_ptr<LinuxDesktop> LinuxDesktop::open(std::string& problem) {
    if (auto why = displayProblem()) {
        problem = *why;
        return nullptr;
    }
    auto display = platform::X11Display::open();
    // Application switches come on a connection of their own.
    auto events = platform::X11Display::open();
    if (!display || !events) {
        problem =
            std::string("Could not connect to the X display \"") + std::getenv("DISPLAY") + "\".";
        return nullptr;
    }
    std::unique_ptr<LinuxDesktop> desktop(new LinuxDesktop);
    desktop->display_ = display;
    desktop->applications_ = std::make_shared<const platform::DesktopApplications>(
        platform::DesktopApplications::standardFolders());
    desktop->applicationIcons_ = std::make_shared<const platform::DesktopApplicationIcons>(
        desktop->applications_, std::make_shared<const platform::IconTheme>(
                                    platform::IconTheme::Folders::standard(), iconThemeName()));
    desktop->workspace_ = std::make_unique<platform::X11Workspace>(display, std::move(events),
                                                                   desktop->applications_);
    desktop->systemEvents_ = std::make_unique<platform::DesktopEventSource>(
        new platform::LogindEventSource, QDBusConnection::sessionBus(),
        [display] { return display->displaysAsleep(); });
    desktop->idleClock_ = std::make_shared<platform::X11IdleClock>(display);
    desktop->accessibility_ = platform::desktopAccessibility(display);
    desktop->privacySettings_ = std::make_shared<platform::DesktopPrivacySettings>();
    desktop->notifier_ = std::make_shared<platform::FreedesktopNotifier>();
    desktop->automation_ = std::make_shared<platform::LinuxAutomationScripts>();
    desktop->systemInfo_ = std::make_unique<platform::LinuxSystemInfo>();
    desktop->eventStore_ =
        std::make_shared<platform::LinuxEventStore>(platform::LinuxEventStore::Folders::standard());
    return desktop;
}

LinuxDesktop::~LinuxDesktop() = default;

AppState::Platform LinuxDesktop::platform(const platform::UserDefaults& defaults) const {
    // No application on Linux takes scripted commands, so no automation target is installed.
    return {.workspace = *workspace_,
            .systemEvents = *systemEvents_,
            .idleClock = idleClock_,
            .accessibility = accessibility_,
            .automation = automation_,
            .systemInfo = *systemInfo_,
            .defaults = defaults,
            .eventStore = eventStore_,
            .permissions = {.accessibility = accessibility_,
                            .settings = privacySettings_,
                            .isInstalled = [](const std::string&) { return false; }},
            .notifier = notifier_,
            .menuBarTitle = menuBarTitleStep(defaults)};
}

}  // namespace kelto
