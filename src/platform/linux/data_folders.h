#pragma once

#include <filesystem>
#include <vector>

namespace kelto::platform {

// The XDG data folders, most important first: $XDG_DATA_HOME (else ~/.local/share), then each
// absolute folder of $XDG_DATA_DIRS (else /usr/local/share and /usr/share). Read afresh at
// every call.
std::vector<std::filesystem::path> dataFolders();

}  // namespace kelto::platform
