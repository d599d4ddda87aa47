#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelto::platform {

// The file name of the program a process runs; none when the process is gone or not ours to
// inspect.
std::optional<std::string> programName(std::int32_t pid);

}  // namespace kelto::platform
