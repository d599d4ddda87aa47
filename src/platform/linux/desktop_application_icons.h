#pragma once

#include <memory>

#include "platform/application_icons.h"
#include "platform/linux/desktop_applications.h"
#include "platform/linux/icon_theme.h"

namespace kelto::platform {

// Icons are small; a file larger than this, or an image wider or taller than that, is not
// read: a huge picture named by a desktop file would hold its reader for seconds.
inline constexpr std::uintmax_t kMaximumIconFileBytes = 1024 * 1024;
inline constexpr int kMaximumIconPixels = 2048;

// The Icon= of the desktop file an app id names: the file of that id, else the one whose
// window class it is (the ids the workspace records). Images are looked up in `theme`.
class DesktopApplicationIcons : public ApplicationIcons {
public:
    DesktopApplicationIcons(std::shared_ptr<const DesktopApplications> applications,
                            std::shared_ptr<const IconTheme> theme);

    std::optional<std::string> iconName(std::string_view appID) const override;
    std::optional<QImage> image(std::string_view appID, int pixels) const override;

private:
    std::shared_ptr<const DesktopApplications> applications_;
    std::shared_ptr<const IconTheme> theme_;
};

// The image of an Icon= value: an absolute path to an image file, else a theme icon name,
// the file's extension (".png", ".svg", ".xpm") dropped as entries often give it. None for a
// relative path, a missing or unreadable file, one over the limits above, or a compressed
// SVG. Any thread.
std::optional<QImage> iconImage(std::string_view iconName, int pixels, const IconTheme& theme);

}  // namespace kelto::platform
