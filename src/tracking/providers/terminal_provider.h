#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tracking/providers/scripted_provider.h"

namespace kelto {

// Terminals: the working directory from the window's document, iTerm2's session or the title.
class TerminalProvider : public ScriptedProvider {
public:
    static constexpr std::array<std::string_view, 9> bundleIDs{
        "com.apple.Terminal",    "com.googlecode.iterm2",  "dev.warp.Warp-Stable",
        "dev.warp.Warp-Preview", "com.mitchellh.ghostty",  "net.kovidgoyal.kitty",
        "org.alacritty",         "com.github.wez.wezterm", "co.zeit.hyper"};
    static constexpr std::string_view iTermBundleID = "com.googlecode.iterm2";
    static constexpr std::string_view iTermScript =
        "with timeout of 1 second\n"
        "    tell application id \"com.googlecode.iterm2\"\n"
        "        tell current session of current window\n"
        "            return variable named \"session.path\"\n"
        "        end tell\n"
        "    end tell\n"
        "end timeout";

    using ScriptedProvider::ScriptedProvider;

    bool canHandle(std::string_view bundleID) const override;
    std::optional<ActivityContext> context(const AppIdentity& app) const override;

    // The first part of a title that is a path ("~", "~/…", "/…"), also behind a remote prompt
    // ("user@host:path"); the title is cut at em dashes, en dashes and " - ".
    static std::optional<std::string> path(std::string_view title);
};

}  // namespace kelto
