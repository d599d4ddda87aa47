#pragma once

#include <filesystem>
#include <string>

namespace kelto {

// Moves whatever stands at `file` (a file, a link, a pipe, a folder) to the first free name of
// "<file><suffix>", "<file><suffix>.1", ... up to ".999", then to one named after the moment.
// Nothing is followed or opened, and nothing set aside before is lost: one of those names is
// taken again only by a second name of the same file, or by a node of the same kind that holds
// nothing (a link replaces a link, a pipe a pipe). The new name; throws std::system_error with
// what the file system reports.
std::filesystem::path moveAside(const std::filesystem::path& file, const std::string& suffix);

}  // namespace kelto
