#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/activity_segment.h"

namespace kelto::ContextPresentation {

// The one-line name of a context: the last path component of a file or folder, the domain of an
// address when one is given (else the address), the value itself otherwise. No value only when
// the value is absent.
std::optional<std::string> shortLabel(std::optional<ContextType> type,
                                      std::optional<std::string_view> value,
                                      std::optional<std::string_view> domain);

// Heading of a group of contexts keyed by domain or folder: "Windows" without a key; a folder
// with the home folder written as "~"; a domain unchanged.
std::string groupLabel(std::optional<std::string_view> key, std::string_view home);

// Files and folders can always be revealed; an address only when its scheme is exactly "http"
// or "https" as written (the value is outside input: nothing else is ever opened).
bool canOpen(std::optional<ContextType> type, std::string_view value);

// Title of the action that opens a context.
std::string openTitle(std::optional<ContextType> type);

// What opening a context may do: open a web address, or reveal a path in the file manager.
struct OpenActions {
    std::function<void(const std::string& url)> openURL;
    std::function<void(const std::string& absolutePath)> revealFile;
};

// Opens a context: a web address that `canOpen` allows goes to `openURL`; a file or folder is
// made absolute against `home` and revealed, never opened. Anything else does nothing.
void open(std::optional<ContextType> type, std::string_view value, std::string_view home,
          const OpenActions& actions);

}  // namespace kelto::ContextPresentation
