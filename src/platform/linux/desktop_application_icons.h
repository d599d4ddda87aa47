#pragma once

#include <memory>

#include "platform/application_icons.h"
#include "platform/linux/desktop_applications.h"

namespace kelto::platform {

// The Icon= of the desktop file an app id names: the file of that id, else the one whose
// window class it is (the ids the workspace records).
class DesktopApplicationIcons : public ApplicationIcons {
public:
    explicit DesktopApplicationIcons(std::shared_ptr<const DesktopApplications> applications);

    std::optional<std::string> iconName(std::string_view appID) const override;

private:
    std::shared_ptr<const DesktopApplications> applications_;
};

}  // namespace kelto::platform
