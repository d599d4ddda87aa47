#include "platform/linux/desktop_application_catalogue.h"

namespace kelto::platform {

DesktopApplicationCatalogue::DesktopApplicationCatalogue(
    std::shared_ptr<const DesktopApplications> applications)
    : applications_(std::move(applications)) {}

std::optional<InstalledApplication> DesktopApplicationCatalogue::application(
    std::string_view appID) const {
    const DesktopEntry* entry = applications_->byID(appID);
    if (!entry) entry = applications_->forWindowClass(appID);
    if (!entry || !entry->name || entry->name->empty()) return std::nullopt;
    return InstalledApplication{entry->id, *entry->name};
}

std::vector<InstalledApplication> DesktopApplicationCatalogue::applications() const {
    std::vector<InstalledApplication> result;
    for (const DesktopEntry& entry : applications_->entries()) {
        if (entry.name && !entry.name->empty()) result.push_back({entry.id, *entry.name});
    }
    return result;
}

}  // namespace kelto::platform
