/*
 * Both overrides ignore their arguments: the permission check always returns kProcessNotRunning
 * and compile always returns null.
 */
#include "platform/linux/linux_automation_scripts.h"

namespace kelto::platform {

int LinuxAutomationScripts::determinePermission(const std::string& /*bundleID*/, bool /*ask*/) {
    return kProcessNotRunning;
}

std::unique_ptr<CompiledScript> LinuxAutomationScripts::compile(const std::string& /*source*/) {
    return nullptr;
}

}  // namespace kelto::platform
