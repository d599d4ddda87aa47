#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace kelto::platform {

// The entries of a desktop key file ("[Group]" headers, "Key=Value" lines) keyed
// "Group/Key"; empty when the file cannot be read. Values are taken as written.
std::map<std::string, std::string> readKeyFile(const std::filesystem::path& file);

}  // namespace kelto::platform
