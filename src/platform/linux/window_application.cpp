#include "platform/linux/window_application.h"

#include "platform/linux/app_id_aliases.h"

namespace kelto::platform {
namespace {

const DesktopEntry* desktopEntry(const WindowFacts& window,
                                 const DesktopApplications& applications) {
    if (window.gtkApplicationID) return applications.byID(*window.gtkApplicationID);
    for (const auto& windowClass : {window.className, window.classInstance}) {
        if (!windowClass) continue;
        if (auto* entry = applications.forWindowClass(*windowClass)) return entry;
    }
    return window.executable ? applications.forExecutable(*window.executable) : nullptr;
}

}  // namespace

WindowApplication identifyApplication(const WindowFacts& window,
                                      const DesktopApplications& applications) {
    const DesktopEntry* entry = desktopEntry(window, applications);
    WindowApplication app;
    if (window.gtkApplicationID) {
        app.appID = window.gtkApplicationID;
    } else if (entry) {
        app.appID = entry->id;
    } else {
        app.appID = window.className ? window.className : window.classInstance;
    }
    app.name = entry && entry->name ? entry->name : window.className;

    // The instance part of WM_CLASS is left out: users rename it freely.
    for (const auto& id : {app.appID, window.className, window.executable}) {
        if (!id) continue;
        if (auto alias = providerAppID(*id)) {
            app.appID = std::move(alias);
            break;
        }
    }
    return app;
}

}  // namespace kelto::platform
