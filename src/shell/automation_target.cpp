/*
 * Keeps the fixed list of applications whose scripting permission is asked for, and filters it by
 * a caller's installed-check, keeping the list's order.
 */
#include "shell/automation_target.h"

namespace kelto {

const std::vector<AutomationTarget>& AutomationTarget::all() {
    // Built once on first call; every caller gets a reference to this same vector.
    static const std::vector<AutomationTarget> targets{
        {"com.apple.finder", "Finder", "see which folder is open in Finder"},
        {"com.googlecode.iterm2", "iTerm", "see the working folder in iTerm"},
    };
    return targets;
}

std::vector<AutomationTarget> AutomationTarget::installed(
    const std::function<bool(const std::string& bundleID)>& isInstalled) {
    std::vector<AutomationTarget> found;
    for (const auto& target : all()) {
        if (isInstalled(target.bundleID)) found.push_back(target);
    }
    return found;
}

}  // namespace kelto
