#pragma once

#include <filesystem>
#include <string>

namespace kelto {

// Moves whatever stands at `file` (a file, a link, a pipe, a folder) to the first free name of
// "<file><suffix>", "<file><suffix>.1", ... up to ".999", then to one named after the moment:
// nothing set aside before is replaced, and nothing is followed or opened. The new name; throws
// std::system_error with what the file system reports.
std::filesystem::path moveAside(const std::filesystem::path& file, const std::string& suffix);

}  // namespace kelto
