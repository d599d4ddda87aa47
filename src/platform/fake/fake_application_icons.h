#pragma once

#include <map>
#include <string>

#include "platform/application_icons.h"

namespace kelto::platform {

// Icon names set by hand; counts the lookups.
class FakeApplicationIcons : public ApplicationIcons {
public:
    std::optional<std::string> iconName(std::string_view appID) const override {
        ++lookups[std::string(appID)];
        auto it = icons.find(std::string(appID));
        if (it == icons.end()) return std::nullopt;
        return it->second;
    }

    std::map<std::string, std::string> icons;
    mutable std::map<std::string, int> lookups;
};

}  // namespace kelto::platform
