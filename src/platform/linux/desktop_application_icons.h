#pragma once

#include <filesystem>
#include <vector>

#include "platform/application_icons.h"
#include "platform/linux/desktop_applications.h"

namespace kelto::platform {

// The Icon= of the desktop file an app id names: the file of that id, else the one whose
// window class it is (the ids the workspace records).
class DesktopApplicationIcons : public ApplicationIcons {
public:
    explicit DesktopApplicationIcons(const std::vector<std::filesystem::path>& folders =
                                         DesktopApplications::standardFolders());

    std::optional<std::string> iconName(std::string_view appID) const override;

private:
    DesktopApplications applications_;
};

}  // namespace kelto::platform
