#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace kelto::platform {

// Key files are a few kilobytes; a larger one is not read at all, so a hostile file costs
// neither the memory nor the time of reading it.
inline constexpr std::uintmax_t kMaximumKeyFileBytes = 1024 * 1024;

// The entries of a desktop key file ("[Group]" headers, "Key=Value" lines) keyed
// "Group/Key"; empty when the file is absent, is not a regular file, cannot be read or is
// larger than kMaximumKeyFileBytes (logged). Values are taken as written.
std::map<std::string, std::string> readKeyFile(const std::filesystem::path& file);

}  // namespace kelto::platform
