#pragma once

#include <memory>

#include "platform/application_catalogue.h"
#include "platform/linux/desktop_applications.h"

namespace kelto::platform {

// The installed applications of the desktop files already read.
class DesktopApplicationCatalogue : public ApplicationCatalogue {
public:
    explicit DesktopApplicationCatalogue(std::shared_ptr<const DesktopApplications> applications);

    std::optional<InstalledApplication> application(std::string_view appID) const override;
    std::vector<InstalledApplication> applications() const override;

private:
    std::shared_ptr<const DesktopApplications> applications_;
};

}  // namespace kelto::platform
