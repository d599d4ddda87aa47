/*
 * Answers application lookups from the public installed list, which tests fill directly.
 */
#pragma once

#include <algorithm>

#include "platform/application_catalogue.h"

namespace kelto::platform {

// Applications set by hand, found by id only.
class FakeApplicationCatalogue : public ApplicationCatalogue {
public:
    std::optional<InstalledApplication> application(std::string_view appID) const override {
        // A linear scan that returns the first entry with an equal id, so any later entry with a
        // duplicate id is never found.
        auto found = std::find_if(installed.begin(), installed.end(),
                                  [&](const InstalledApplication& a) { return a.id == appID; });
        if (found == installed.end()) return std::nullopt;
        return *found;
    }
    // A copy, in the list's own order.
    std::vector<InstalledApplication> applications() const override { return installed; }

    std::vector<InstalledApplication> installed;
};

}  // namespace kelto::platform
