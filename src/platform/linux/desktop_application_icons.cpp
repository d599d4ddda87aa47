#include "platform/linux/desktop_application_icons.h"

namespace kelto::platform {

DesktopApplicationIcons::DesktopApplicationIcons(const std::vector<std::filesystem::path>& folders)
    : applications_(folders) {}

std::optional<std::string> DesktopApplicationIcons::iconName(std::string_view appID) const {
    if (appID.empty()) return std::nullopt;
    const DesktopEntry* entry = applications_.byID(appID);
    if (!entry) entry = applications_.forWindowClass(appID);
    if (!entry) return std::nullopt;
    return entry->icon;
}

}  // namespace kelto::platform
