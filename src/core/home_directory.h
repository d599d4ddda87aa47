#pragma once

#include <string>

namespace kelto {

// The current user's home folder: $HOME when set, else the password database's entry. Read
// afresh at every call.
std::string homeDirectory();

}  // namespace kelto
