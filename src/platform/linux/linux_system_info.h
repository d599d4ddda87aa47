#pragma once

#include <QDBusConnection>

#include <filesystem>

#include "platform/system_info.h"

namespace kelto::platform {

// The computer's pretty name from the host-name service (hostnamed), else its host name; the
// hardware model from the firmware's product name.
class LinuxSystemInfo : public SystemInfo {
public:
    LinuxSystemInfo();
    LinuxSystemInfo(QDBusConnection bus, std::filesystem::path productNameFile);

    std::optional<std::string> computerName() const override;
    std::optional<std::string> hardwareModel() const override;
    // From the process's mount table at the time of the call.
    bool isOnLocalVolume(const std::string& path) const override;

private:
    std::optional<std::string> prettyHostName() const;

    QDBusConnection bus_;
    std::filesystem::path productNameFile_;
};

}  // namespace kelto::platform
