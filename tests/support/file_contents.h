#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kelto::testing {

// The whole text of a file; empty when it cannot be read.
inline std::string fileContents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace kelto::testing
