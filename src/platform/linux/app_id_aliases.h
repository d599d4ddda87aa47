#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelto::platform {

// The app id the context providers know for a Linux application id (desktop-file id, GTK
// application id or window class, in any case), so that browsers, terminals, file managers and
// IDEs get their own provider; none for any other application.
std::optional<std::string> providerAppID(std::string_view linuxID);

}  // namespace kelto::platform
