#include "platform/linux/window_application.h"

namespace kelto::platform {
namespace {

std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty() ? text : std::nullopt;
}

const DesktopEntry* desktopEntry(const WindowFacts& window,
                                 const DesktopApplications& applications) {
    if (auto id = nonEmpty(window.gtkApplicationID)) return applications.byID(*id);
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
    if (nonEmpty(window.gtkApplicationID)) {
        app.appID = window.gtkApplicationID;
    } else if (entry) {
        app.appID = entry->id;
    } else {
        // An empty class names nothing.
        app.appID = nonEmpty(window.className) ? window.className : nonEmpty(window.classInstance);
    }
    app.name = entry && entry->name ? entry->name : nonEmpty(window.className);
    return app;
}

}  // namespace kelto::platform
