#pragma once

#include <QDBusConnection>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/workspace.h"

namespace kelto::platform {

// The nearest existing folder above the item (never the item itself, whatever it is); none
// for a path that cannot be revealed or has nothing above it.
std::optional<std::string> nearestExistingFolder(std::string_view path);

// Asks the file manager on `bus` (org.freedesktop.FileManager1) to show the item selected,
// which starts one when none runs. When no file manager answers, `openFolder` is called with
// the nearest existing folder above the item. Returns at once; the answer comes on the
// caller's thread. Paths that cannot be revealed are ignored.
void revealInFileManager(const std::string& path, const QDBusConnection& bus,
                         std::function<void(const QUrl& folder)> openFolder);

// Whether a file manager answers on `bus` (running or started by the bus) or the desktop names
// a handler for folders (xdg-mime). Blocks: call it off the GUI thread.
bool desktopShowsFolders(const QDBusConnection& bus);

}  // namespace kelto::platform
