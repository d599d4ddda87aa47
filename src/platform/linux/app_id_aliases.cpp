#include "platform/linux/app_id_aliases.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/text.h"

namespace kelto::platform {
namespace {

constexpr std::string_view kChrome = "com.google.Chrome";
constexpr std::string_view kChromium = "org.chromium.Chromium";
constexpr std::string_view kBrave = "com.brave.Browser";
constexpr std::string_view kEdge = "com.microsoft.edgemac";
constexpr std::string_view kVivaldi = "com.vivaldi.Vivaldi";
constexpr std::string_view kFirefox = "org.mozilla.firefox";
constexpr std::string_view kTorBrowser = "org.torproject.torbrowser";
// The desktops' own terminals have no counterpart of their own, so they share the system one.
constexpr std::string_view kTerminal = "com.apple.Terminal";
constexpr std::string_view kFileManager = "com.apple.finder";

// Keys in lower case.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    // Chromium family
    {"google-chrome", kChrome},
    {"google-chrome-stable", kChrome},
    {"com.google.chrome", kChrome},
    {"google-chrome-beta", "com.google.Chrome.beta"},
    {"google-chrome-unstable", "com.google.Chrome.dev"},
    {"google-chrome-dev", "com.google.Chrome.dev"},
    {"google-chrome-canary", "com.google.Chrome.canary"},
    {"chromium", kChromium},
    {"chromium-browser", kChromium},
    {"chromium_chromium", kChromium},
    {"org.chromium.chromium", kChromium},
    {"brave-browser", kBrave},
    {"brave-browser-stable", kBrave},
    {"com.brave.browser", kBrave},
    {"brave-browser-beta", "com.brave.Browser.beta"},
    {"brave-browser-nightly", "com.brave.Browser.nightly"},
    {"microsoft-edge", kEdge},
    {"microsoft-edge-stable", kEdge},
    {"com.microsoft.edge", kEdge},
    {"microsoft-edge-beta", "com.microsoft.edgemac.Beta"},
    {"microsoft-edge-dev", "com.microsoft.edgemac.Dev"},
    {"vivaldi", kVivaldi},
    {"vivaldi-stable", kVivaldi},
    {"com.vivaldi.vivaldi", kVivaldi},
    {"opera", "com.operasoftware.Opera"},
    {"com.opera.opera", "com.operasoftware.Opera"},
    // Gecko family
    {"firefox", kFirefox},
    {"firefox-esr", kFirefox},
    {"firefox_firefox", kFirefox},
    {"org.mozilla.firefox", kFirefox},
    {"firefox-developer-edition", "org.mozilla.firefoxdeveloperedition"},
    {"firefoxdeveloperedition", "org.mozilla.firefoxdeveloperedition"},
    {"firefox-nightly", "org.mozilla.nightly"},
    {"firefox-trunk", "org.mozilla.nightly"},
    {"zen", "app.zen-browser.zen"},
    {"zen-browser", "app.zen-browser.zen"},
    {"app.zen_browser.zen", "app.zen-browser.zen"},
    {"librewolf", "io.gitlab.librewolf-community"},
    {"io.gitlab.librewolf-community", "io.gitlab.librewolf-community"},
    {"waterfox", "net.waterfox.waterfox"},
    {"floorp", "one.ablaze.floorp"},
    {"one.ablaze.floorp", "one.ablaze.floorp"},
    {"tor browser", kTorBrowser},
    {"torbrowser", kTorBrowser},
    {"start-tor-browser", kTorBrowser},
    // Terminals with a counterpart of their own
    {"kitty", "net.kovidgoyal.kitty"},
    {"com.mitchellh.ghostty", "com.mitchellh.ghostty"},
    {"ghostty", "com.mitchellh.ghostty"},
    {"alacritty", "org.alacritty"},
    {"org.alacritty.alacritty", "org.alacritty"},
    {"org.wezfurlong.wezterm", "com.github.wez.wezterm"},
    {"wezterm", "com.github.wez.wezterm"},
    {"dev.warp.warp", "dev.warp.Warp-Stable"},
    {"warp-terminal", "dev.warp.Warp-Stable"},
    {"warp-terminal-preview", "dev.warp.Warp-Preview"},
    {"hyper", "co.zeit.hyper"},
    // The desktops' terminals
    {"org.gnome.terminal", kTerminal},
    {"gnome-terminal", kTerminal},
    {"gnome-terminal-server", kTerminal},
    {"org.gnome.console", kTerminal},
    {"kgx", kTerminal},
    {"org.gnome.ptyxis", kTerminal},
    {"org.kde.konsole", kTerminal},
    {"konsole", kTerminal},
    {"xfce4-terminal", kTerminal},
    {"mate-terminal", kTerminal},
    {"lxterminal", kTerminal},
    {"qterminal", kTerminal},
    {"com.gexperts.tilix", kTerminal},
    {"tilix", kTerminal},
    {"terminator", kTerminal},
    {"xterm", kTerminal},
    {"uxterm", kTerminal},
    {"urxvt", kTerminal},
    {"foot", kTerminal},
    // File managers
    {"org.gnome.nautilus", kFileManager},
    {"nautilus", kFileManager},
    {"org.kde.dolphin", kFileManager},
    {"dolphin", kFileManager},
    {"thunar", kFileManager},
    {"org.xfce.thunar", kFileManager},
    {"nemo", kFileManager},
    {"caja", kFileManager},
    {"pcmanfm", kFileManager},
    {"pcmanfm-qt", kFileManager},
    // JetBrains IDEs
    {"jetbrains-idea", "com.jetbrains.intellij"},
    {"jetbrains-idea-ce", "com.jetbrains.intellij.ce"},
    {"jetbrains-pycharm", "com.jetbrains.pycharm"},
    {"jetbrains-pycharm-ce", "com.jetbrains.pycharm.ce"},
    {"jetbrains-clion", "com.jetbrains.CLion"},
    {"jetbrains-goland", "com.jetbrains.goland"},
    {"jetbrains-webstorm", "com.jetbrains.WebStorm"},
    {"jetbrains-phpstorm", "com.jetbrains.PhpStorm"},
    {"jetbrains-rider", "com.jetbrains.rider"},
    {"jetbrains-rubymine", "com.jetbrains.rubymine"},
    {"jetbrains-datagrip", "com.jetbrains.datagrip"},
    {"jetbrains-studio", "com.google.android.studio"},
};

}  // namespace

std::optional<std::string> providerAppID(std::string_view linuxID) {
    auto key = text::lowercased(linuxID);
    auto it = std::find_if(std::begin(kAliases), std::end(kAliases),
                           [&](const auto& alias) { return alias.first == key; });
    if (it == std::end(kAliases)) return std::nullopt;
    return std::string(it->second);
}

}  // namespace kelto::platform
