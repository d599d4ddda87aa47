#include "platform/linux/desktop_application_icons.h"

namespace kelto::platform {

DesktopApplicationIcons::DesktopApplicationIcons(
    std::shared_ptr<const DesktopApplications> applications)
    : applications_(std::move(applications)) {}

std::optional<std::string> DesktopApplicationIcons::iconName(std::string_view appID) const {
    if (appID.empty()) return std::nullopt;
    const DesktopEntry* entry = applications_->byID(appID);
    if (!entry) entry = applications_->forWindowClass(appID);
    if (!entry) return std::nullopt;
    return entry->icon;
}

}  // namespace kelto::platform
