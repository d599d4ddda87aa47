#pragma once

#include <optional>
#include <string_view>

namespace kelto {

// The applications with a provider of their own, as the Linux desktop names them, and the text
// editors that mark a document's unsaved changes in their window title: with "*" before the
// title, or, in KDE's editors, with "*" after the document's name (the standard caption's
// "[*]", which Qt shows as "*" while the window is modified), or with "● " before the title.
enum class AppFamily {
    chromium,
    gecko,
    alwaysPrivateGecko,
    fileManager,
    terminal,
    jetBrains,
    starredTextEditor,
    kdeTextEditor,
    dottedTextEditor
};

// The family of a Linux app id (a desktop-file id or a window class, in any case); none for
// every other application.
std::optional<AppFamily> linuxAppFamily(std::string_view appID);

}  // namespace kelto
