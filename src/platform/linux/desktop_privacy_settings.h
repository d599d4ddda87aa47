#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/privacy_settings.h"

namespace kelto::platform {

// A program and its arguments, started without a shell.
struct SettingsCommand {
    std::string program;
    std::vector<std::string> arguments;

    bool operator==(const SettingsCommand&) const = default;
};

// The desktop's own settings application, chosen by $XDG_CURRENT_DESKTOP. Only the
// accessibility settings have a place on Linux; nothing asks for automation there.
class DesktopPrivacySettings : public PrivacySettings {
public:
    // The command that opens `pane` on the desktop named by `currentDesktop` (the
    // colon-separated list of $XDG_CURRENT_DESKTOP); none where no place is known.
    static std::optional<SettingsCommand> command(Pane pane, std::string_view currentDesktop);

    bool open(Pane pane) override;
};

}  // namespace kelto::platform
