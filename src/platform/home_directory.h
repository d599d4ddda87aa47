#pragma once

#include <string>

namespace kelto::platform {

// The user's home folder: $HOME when it is an absolute path, else the password database's entry,
// else "/".
std::string homeDirectory();

}  // namespace kelto::platform
