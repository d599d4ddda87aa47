#pragma once

#include <string>
#include <string_view>

// Paths stored in home-relative form ("~", "~/..."), lexically standardised. Pure text.
namespace kelto::PortablePath {

std::string portable(std::string_view path, std::string_view home);
std::string absolute(std::string_view path, std::string_view home);
std::string standardize(std::string_view path);

}  // namespace kelto::PortablePath
