/*
 * Checks that DesktopPrivacySettings::command gives the desktop's own settings command for the
 * accessibility pane on GNOME and KDE, and gives none for other desktops, an empty name or other
 * panes.
 */
#include <gtest/gtest.h>

#include "platform/linux/desktop_privacy_settings.h"

namespace kelto::platform {
namespace {

TEST(DesktopPrivacySettings, TheDesktopsOwnSettingsOpenTheAccessibilityPaneOnly) {
    using Pane = PrivacySettings::Pane;
    const SettingsCommand gnome{"gnome-control-center", {"universal-access"}};
    const SettingsCommand kde{"systemsettings", {"kcm_access"}};
    struct Case {
        Pane pane;
        const char* desktop;
        std::optional<SettingsCommand> command;
    };
    // ubuntu:GNOME gives GNOME's command while NOTGNOME gives none, so the name must match a whole
    // part of the value.
    const Case cases[] = {
        {Pane::accessibility, "GNOME", gnome},
        {Pane::accessibility, "ubuntu:GNOME", gnome},
        {Pane::accessibility, "KDE", kde},
        {Pane::accessibility, "XFCE", std::nullopt},
        {Pane::accessibility, "", std::nullopt},
        // Only a whole name counts.
        {Pane::accessibility, "NOTGNOME", std::nullopt},
        {Pane::automation, "GNOME", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopPrivacySettings::command(c.pane, c.desktop), c.command) << c.desktop;
    }
}

}  // namespace
}  // namespace kelto::platform
