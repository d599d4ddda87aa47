#pragma once

#include <QString>

#include <optional>
#include <string_view>

#include "core/activity_segment.h"

class QMenu;

namespace kelto::platform {
class Workspace;
}

namespace kelto::kit {

// Puts a context value on the clipboard as plain text, replacing what was there.
void copyToClipboard(const QString& text);

// Opens a context the way ContextPresentation allows: a web address in the browser, a file
// or folder revealed in the file manager (never opened), anything else not at all.
void openContext(std::optional<ContextType> type, std::string_view value,
                 platform::Workspace& workspace);

// The context menu entries of a context value, in order: the open entry (titled "Open in
// Browser" or the file-manager text) when the value can be opened, then "Copy".
void addContextActions(QMenu& menu, std::optional<ContextType> type, const QString& value,
                       platform::Workspace& workspace);

}  // namespace kelto::kit
