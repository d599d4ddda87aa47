#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelto::platform {

// Where the desktop says an application's icon is. GUI thread.
class ApplicationIcons {
public:
    virtual ~ApplicationIcons() = default;

    // The icon the app's desktop entry names, as written there: a theme icon name or an
    // absolute path. None when no desktop entry is known for the app id.
    virtual std::optional<std::string> iconName(std::string_view appID) const = 0;
};

}  // namespace kelto::platform
