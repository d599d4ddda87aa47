/*
 * Reports the computer name and model given at construction or later assigned to the public
 * fields, and puts every path on a local volume.
 */
#pragma once

#include <string>

#include "platform/system_info.h"

namespace kelto::platform {

// A computer whose facts the test sets.
class FakeSystemInfo : public SystemInfo {
public:
    // Empty by default, so computerName and hardwareModel report nothing unless a test sets them.
    std::optional<std::string> name;
    std::optional<std::string> model;

    FakeSystemInfo(std::optional<std::string> name = std::nullopt,
                   std::optional<std::string> model = std::nullopt)
        : name(std::move(name)), model(std::move(model)) {}

    std::optional<std::string> computerName() const override { return name; }
    std::optional<std::string> hardwareModel() const override { return model; }
    // Every volume is local.
    bool isOnLocalVolume(const std::string&) const override { return true; }
};

}  // namespace kelto::platform
