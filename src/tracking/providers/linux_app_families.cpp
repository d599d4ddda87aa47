#include "tracking/providers/linux_app_families.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/text.h"

namespace kelto {
namespace {

// Desktop-file ids of the distributions' and the upstream packages, Flatpak ids, and the
// window classes of windows without a desktop file; in lower case.
constexpr std::pair<std::string_view, AppFamily> kFamilies[] = {
    {"chromium", AppFamily::chromium},
    {"chromium-browser", AppFamily::chromium},
    {"org.chromium.chromium", AppFamily::chromium},
    {"google-chrome", AppFamily::chromium},
    {"google-chrome-stable", AppFamily::chromium},
    {"google-chrome-beta", AppFamily::chromium},
    {"google-chrome-unstable", AppFamily::chromium},
    {"com.google.chrome", AppFamily::chromium},
    {"brave-browser", AppFamily::chromium},
    {"brave-browser-beta", AppFamily::chromium},
    {"brave-browser-nightly", AppFamily::chromium},
    {"com.brave.browser", AppFamily::chromium},
    {"microsoft-edge", AppFamily::chromium},
    {"microsoft-edge-beta", AppFamily::chromium},
    {"microsoft-edge-dev", AppFamily::chromium},
    {"com.microsoft.edge", AppFamily::chromium},
    {"vivaldi", AppFamily::chromium},
    {"vivaldi-stable", AppFamily::chromium},
    {"com.vivaldi.vivaldi", AppFamily::chromium},
    {"opera", AppFamily::chromium},
    {"com.opera.opera", AppFamily::chromium},

    {"firefox", AppFamily::gecko},
    {"firefox-esr", AppFamily::gecko},
    {"org.mozilla.firefox", AppFamily::gecko},
    {"firefox-developer-edition", AppFamily::gecko},
    {"firefoxdeveloperedition", AppFamily::gecko},
    {"firefox-nightly", AppFamily::gecko},
    {"librewolf", AppFamily::gecko},
    {"io.gitlab.librewolf-community", AppFamily::gecko},
    {"waterfox", AppFamily::gecko},
    {"net.waterfox.waterfox", AppFamily::gecko},
    {"floorp", AppFamily::gecko},
    {"one.ablaze.floorp", AppFamily::gecko},
    {"zen", AppFamily::gecko},
    {"zen-browser", AppFamily::gecko},
    {"app.zen_browser.zen", AppFamily::gecko},
    {"torbrowser", AppFamily::alwaysPrivateGecko},
    {"tor browser", AppFamily::alwaysPrivateGecko},
    {"start-tor-browser", AppFamily::alwaysPrivateGecko},
    {"org.torproject.torbrowser-launcher", AppFamily::alwaysPrivateGecko},

    {"org.gnome.nautilus", AppFamily::fileManager},
    {"nautilus", AppFamily::fileManager},
    {"org.kde.dolphin", AppFamily::fileManager},
    {"dolphin", AppFamily::fileManager},
    {"thunar", AppFamily::fileManager},
    {"org.xfce.thunar", AppFamily::fileManager},
    {"nemo", AppFamily::fileManager},
    {"caja", AppFamily::fileManager},
    {"caja-browser", AppFamily::fileManager},
    {"pcmanfm", AppFamily::fileManager},
    {"pcmanfm-qt", AppFamily::fileManager},

    {"org.gnome.terminal", AppFamily::terminal},
    {"gnome-terminal", AppFamily::terminal},
    {"gnome-terminal-server", AppFamily::terminal},
    {"org.gnome.console", AppFamily::terminal},
    {"kgx", AppFamily::terminal},
    {"org.gnome.ptyxis", AppFamily::terminal},
    {"org.kde.konsole", AppFamily::terminal},
    {"konsole", AppFamily::terminal},
    {"xfce4-terminal", AppFamily::terminal},
    {"mate-terminal", AppFamily::terminal},
    {"lxterminal", AppFamily::terminal},
    {"qterminal", AppFamily::terminal},
    {"com.gexperts.tilix", AppFamily::terminal},
    {"tilix", AppFamily::terminal},
    {"terminator", AppFamily::terminal},
    {"xterm", AppFamily::terminal},
    {"uxterm", AppFamily::terminal},
    {"debian-xterm", AppFamily::terminal},
    {"debian-uxterm", AppFamily::terminal},
    {"urxvt", AppFamily::terminal},
    {"rxvt-unicode", AppFamily::terminal},
    {"foot", AppFamily::terminal},
    {"kitty", AppFamily::terminal},
    {"alacritty", AppFamily::terminal},
    {"org.alacritty.alacritty", AppFamily::terminal},
    {"com.mitchellh.ghostty", AppFamily::terminal},
    {"ghostty", AppFamily::terminal},
    {"org.wezfurlong.wezterm", AppFamily::terminal},
    {"wezterm", AppFamily::terminal},
    {"dev.warp.warp", AppFamily::terminal},
    {"warp-terminal", AppFamily::terminal},
    {"hyper", AppFamily::terminal},

    {"android-studio", AppFamily::jetBrains},

    {"org.xfce.mousepad", AppFamily::starredTextEditor},
    {"mousepad", AppFamily::starredTextEditor},
    {"org.gnome.gedit", AppFamily::starredTextEditor},
    {"gedit", AppFamily::starredTextEditor},
    {"pluma", AppFamily::starredTextEditor},
    {"org.x.editor", AppFamily::starredTextEditor},
    {"xed", AppFamily::starredTextEditor},
    {"geany", AppFamily::starredTextEditor},
    {"org.geany.geany", AppFamily::starredTextEditor},
    {"leafpad", AppFamily::starredTextEditor},
    {"l3afpad", AppFamily::starredTextEditor},

    {"org.kde.kate", AppFamily::kdeTextEditor},
    {"kate", AppFamily::kdeTextEditor},
    {"org.kde.kwrite", AppFamily::kdeTextEditor},
    {"kwrite", AppFamily::kdeTextEditor},

    {"code", AppFamily::dottedTextEditor},
    {"code-oss", AppFamily::dottedTextEditor},
    {"code-insiders", AppFamily::dottedTextEditor},
    {"com.visualstudio.code", AppFamily::dottedTextEditor},
    {"com.visualstudio.code.oss", AppFamily::dottedTextEditor},
    {"codium", AppFamily::dottedTextEditor},
    {"vscodium", AppFamily::dottedTextEditor},
    {"com.vscodium.codium", AppFamily::dottedTextEditor},
};

}  // namespace

std::optional<AppFamily> linuxAppFamily(std::string_view appID) {
    const std::string key = text::lowercased(appID);
    auto it = std::find_if(std::begin(kFamilies), std::end(kFamilies),
                           [&](const auto& entry) { return entry.first == key; });
    if (it != std::end(kFamilies)) return it->second;
    // The IDEs' launchers name each IDE "jetbrains-<product>", with an edition or a hash after.
    if (key.starts_with("jetbrains-")) return AppFamily::jetBrains;
    return std::nullopt;
}

}  // namespace kelto
