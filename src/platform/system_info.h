#pragma once

#include <optional>
#include <string>

namespace kelto::platform {

// Facts about this computer.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // The name the user gave this computer; none when there is none.
    virtual std::optional<std::string> computerName() const = 0;
    // The hardware model text as the system reports it (possibly with trailing NUL bytes);
    // none when unavailable.
    virtual std::optional<std::string> hardwareModel() const = 0;
    // Whether the file system holding an absolute path keeps its data on this computer (not a
    // network or on-demand file system).
    virtual bool isOnLocalVolume(const std::string& path) const = 0;
};

}  // namespace kelto::platform
