#pragma once

#include "platform/automation_scripts.h"

namespace kelto::platform {

// This desktop has no scripting of other applications: every target counts as not running and
// no script compiles, so the providers take their fallbacks.
class LinuxAutomationScripts : public AutomationScripts {
public:
    int determinePermission(const std::string& bundleID, bool ask) override;
    std::unique_ptr<CompiledScript> compile(const std::string& source) override;
};

}  // namespace kelto::platform
