#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelto::platform {

// An installed application: its app id and the name its desktop entry gives.
struct InstalledApplication {
    std::string id;
    std::string name;
    bool operator==(const InstalledApplication&) const = default;
};

// The installed applications as the desktop lists them. Read once; any thread.
class ApplicationCatalogue {
public:
    virtual ~ApplicationCatalogue() = default;

    // The application an app id names (its desktop file, else the one whose window class the
    // id is); none when no named entry is known.
    virtual std::optional<InstalledApplication> application(std::string_view appID) const = 0;
    // Every installed application that has a name, in no particular order.
    virtual std::vector<InstalledApplication> applications() const = 0;
};

}  // namespace kelto::platform
