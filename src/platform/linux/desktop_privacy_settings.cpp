/*
 * Maps a settings pane and the current desktop list to a settings program and starts it detached.
 * command depends only on its arguments, so it can be exercised without the environment; open
 * reads XDG_CURRENT_DESKTOP and launches the result.
 */
#include "platform/linux/desktop_privacy_settings.h"

#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <ranges>

namespace kelto::platform {

std::optional<SettingsCommand> DesktopPrivacySettings::command(Pane pane,
                                                               std::string_view currentDesktop) {
    if (pane != Pane::accessibility) return std::nullopt;
    // Names are tried in list order and the first recognised one wins, so "ubuntu:GNOME" picks the
    // GNOME command. The comparison is case-sensitive.
    for (auto part : currentDesktop | std::views::split(':')) {
        std::string_view name(part.begin(), part.end());
        if (name == "GNOME" || name == "Unity") {
            return SettingsCommand{"gnome-control-center", {"universal-access"}};
        }
        if (name == "KDE") return SettingsCommand{"systemsettings", {"kcm_access"}};
    }
    return std::nullopt;
}

bool DesktopPrivacySettings::open(Pane pane) {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // An unset variable is treated as an empty list, which matches nothing.
    auto chosen = command(pane, desktop ? desktop : "");
    if (!chosen) return false;
    QStringList arguments;
    for (const auto& argument : chosen->arguments) arguments << QString::fromStdString(argument);
    // Returns only whether the process could be started; the settings program itself is not
    // awaited.
    return QProcess::startDetached(QString::fromStdString(chosen->program), arguments);
}

}  // namespace kelto::platform
