#pragma once

#include <optional>
#include <string_view>

namespace kelto {

// The applications with a provider of their own, as the Linux desktop names them, and the text
// editors that put "*" before their window title while a document has unsaved changes.
enum class AppFamily {
    chromium,
    gecko,
    alwaysPrivateGecko,
    fileManager,
    terminal,
    jetBrains,
    starredTextEditor
};

// The family of a Linux app id (a desktop-file id or a window class, in any case); none for
// every other application.
std::optional<AppFamily> linuxAppFamily(std::string_view appID);

}  // namespace kelto
