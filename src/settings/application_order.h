#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/application_catalogue.h"
#include "platform/workspace.h"

// Which applications the Ignore pane offers, in the order a file manager lists names: case
// ignored, numbers by value ("App 2" before "App 10"), by ICU's collation of the locale.
namespace kelto::ApplicationOrder {

// The running applications that can be ignored: those with an app id, once each (the first
// window of each), other than our own by id or process, by name (an application without one
// sorts as empty text).
std::vector<platform::RunningApplication> runningApps(
    std::vector<platform::RunningApplication> running, std::string_view ownAppID,
    std::int64_t ownPid, const std::string& locale);

// Installed applications by name.
std::vector<platform::InstalledApplication> installedApps(
    std::vector<platform::InstalledApplication> installed, const std::string& locale);

}  // namespace kelto::ApplicationOrder
