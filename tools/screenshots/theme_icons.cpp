/*
 * Installs the icon theme, then fills a fake icon source with each app id's icon name and, where
 * the theme resolves that name, a 64-pixel image of the icon.
 */
#include "theme_icons.h"

#include <QIcon>

#include "shell/kit/qt_text.h"
#include "shell/kit/symbols.h"

namespace kelto::shots {

std::shared_ptr<platform::FakeApplicationIcons> themeIcons(
    const std::map<std::string, std::string>& iconNames) {
    kit::installIconTheme();
    auto icons = std::make_shared<platform::FakeApplicationIcons>();
    icons->icons = iconNames;
    for (const auto& [appID, name] : iconNames) {
        const QIcon icon = QIcon::fromTheme(kit::qtext(name));
        if (!icon.isNull()) icons->images[appID] = icon.pixmap(64).toImage();
    }
    return icons;
}

}  // namespace kelto::shots
