#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/fake/fake_application_icons.h"

namespace kelto::shots {

// Apps' icons for shots: each app id's icon drawn from the icon theme's icon of that name; a
// name the theme does not know leaves the app without an image (the placeholder).
std::shared_ptr<platform::FakeApplicationIcons> themeIcons(
    const std::map<std::string, std::string>& iconNames);

}  // namespace kelto::shots
