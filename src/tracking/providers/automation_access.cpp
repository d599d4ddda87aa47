#include "tracking/providers/automation_access.h"

namespace kelto {

AutomationAccess::AutomationAccess(std::shared_ptr<platform::AutomationScripts> system, Now now)
    : system_(std::move(system)), now_(std::move(now)) {}

AutomationPermission AutomationAccess::permission(int statusCode) {
    using platform::AutomationScripts;
    switch (statusCode) {
        case AutomationScripts::kGranted:
            return AutomationPermission::granted;
        case AutomationScripts::kDenied:
            return AutomationPermission::denied;
        case AutomationScripts::kConsentRequired:
            return AutomationPermission::notDetermined;
        case AutomationScripts::kProcessNotRunning:
            return AutomationPermission::appNotRunning;
        default:
            return AutomationPermission::unknown;
    }
}

AutomationPermission AutomationAccess::status(const std::string& bundleID) {
    {
        std::lock_guard guard(lock_);
        auto it = cache_.find(bundleID);
        if (it != cache_.end() && secondsBetween(it->second.checkedAt, now_()) < cacheLifetime) {
            return it->second.status;
        }
    }
    return determine(bundleID, false);
}

AutomationPermission AutomationAccess::request(const std::string& bundleID) {
    return determine(bundleID, true);
}

AutomationPermission AutomationAccess::determine(const std::string& bundleID, bool ask) {
    // The system call may wait for the user: never under the lock.
    AutomationPermission result = permission(system_->determinePermission(bundleID, ask));
    Date checkedAt = now_();
    std::lock_guard guard(lock_);
    cache_.insert_or_assign(bundleID, Entry{result, checkedAt});
    return result;
}

}  // namespace kelto
