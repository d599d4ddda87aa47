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

std::optional<WindowApplication> ownApplication(const WindowFacts& window,
                                                const DesktopApplications& applications) {
    const auto gtkID = nonEmpty(window.gtkApplicationID);
    const DesktopEntry* entry = desktopEntry(window, applications);
    if (!gtkID && !entry) return std::nullopt;
    return WindowApplication{gtkID ? gtkID : entry->id,
                             entry && entry->name ? entry->name : nonEmpty(window.className)};
}

WindowApplication identifyApplication(const WindowFacts& window,
                                      const DesktopApplications& applications,
                                      const std::optional<WindowApplication>& owner) {
    if (auto own = ownApplication(window, applications)) return *own;
    if (owner && nonEmpty(owner->appID)) return *owner;
    // An empty class names nothing.
    return WindowApplication{
        nonEmpty(window.className) ? window.className : nonEmpty(window.classInstance),
        nonEmpty(window.className)};
}

}  // namespace kelto::platform
