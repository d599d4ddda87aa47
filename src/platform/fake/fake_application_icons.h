#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/application_icons.h"

namespace kelto::platform {

// Icon names and images set by hand; counts the lookups.
class FakeApplicationIcons : public ApplicationIcons {
public:
    std::optional<std::string> iconName(std::string_view appID) const override {
        ++lookups[std::string(appID)];
        auto it = icons.find(std::string(appID));
        if (it == icons.end()) return std::nullopt;
        return it->second;
    }

    // Any thread: the images are set before the lookups start.
    std::optional<QImage> image(std::string_view appID, int) const override {
        {
            std::lock_guard guard(mutex_);
            ++imageLookups[std::string(appID)];
        }
        auto it = images.find(std::string(appID));
        if (it == images.end()) return std::nullopt;
        return it->second;
    }

    std::map<std::string, std::string> icons;
    std::map<std::string, QImage> images;
    mutable std::map<std::string, int> lookups;
    mutable std::map<std::string, int> imageLookups;

private:
    mutable std::mutex mutex_;
};

}  // namespace kelto::platform
