#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "tracking/providers/ax_element.h"
#include "tracking/providers/scripted_provider.h"

namespace kelto {

// The file manager: the folder of its front window, asked by script when the user allows it,
// else read from the window's location field where the file manager shows one to the
// accessibility bus.
class FinderProvider : public ScriptedProvider {
public:
    static constexpr std::string_view bundleID = "com.apple.finder";
    static constexpr std::string_view script =
        "with timeout of 1 second\n"
        "    tell application id \"com.apple.finder\"\n"
        "        if (count of Finder windows) is 0 then return \"\"\n"
        "        try\n"
        "            return POSIX path of (target of front Finder window as alias)\n"
        "        on error\n"
        "            return \"\"\n"
        "        end try\n"
        "    end tell\n"
        "end timeout";

    using ScriptedProvider::ScriptedProvider;

    bool canHandle(std::string_view bundleID) const override;
    std::optional<ActivityContext> context(const AppIdentity& app) const override;

    // The absolute path in the first text field of the window's tree, unless it has the
    // keyboard focus.
    static std::optional<std::string> shownFolder(const AXElement& window);

private:
    // How deep below the window the file managers that show it keep their location field
    // (Nautilus: twelve levels, in a hidden page that follows the folder shown).
    static constexpr int kLocationDepth = 12;
    // Lists of items, such as the files shown, and menus: they hold no location field and may
    // hold thousands of items, so they are never walked. ("layered pane" is no such list:
    // Dolphin keeps its whole window in one.)
    static constexpr std::string_view kItemLists[] = {"table",    "tree table", "tree",
                                                      "list",     "list box",   "menu bar",
                                                      "menu"};
};

}  // namespace kelto
