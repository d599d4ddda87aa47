#pragma once

#include <string>

namespace kelto {

// The current user's home folder: $HOME when it is an absolute path, else the password
// database's entry, else "/". Read afresh at every call.
std::string homeDirectory();

}  // namespace kelto
