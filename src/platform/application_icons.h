#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <string_view>

namespace kelto::platform {

// Where the desktop says an application's icon is.
class ApplicationIcons {
public:
    virtual ~ApplicationIcons() = default;

    // The icon the app's desktop entry names, as written there: a theme icon name or an
    // absolute path. None when no desktop entry is known for the app id. GUI thread.
    virtual std::optional<std::string> iconName(std::string_view appID) const = 0;

    // The app's icon read into an image of about `pixels` square (a scalable icon drawn at
    // that size, a larger one scaled down). None when its entry names no icon, or one that
    // is missing, unreadable or too large to read. It may take a while: any thread, never the
    // GUI thread.
    virtual std::optional<QImage> image(std::string_view appID, int pixels) const = 0;
};

}  // namespace kelto::platform
