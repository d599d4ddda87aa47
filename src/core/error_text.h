#pragma once

#include <exception>
#include <string>

namespace kelto {

// The readable text of a caught error: its what() for standard exceptions, "unknown error" for
// anything else thrown. Shown in alerts and written to the logs.
std::string errorText(const std::exception_ptr& error);

// The same for the exception being handled; call inside a catch block.
inline std::string currentErrorText() { return errorText(std::current_exception()); }

}  // namespace kelto
