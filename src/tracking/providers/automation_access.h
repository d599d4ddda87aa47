#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/date.h"
#include "platform/automation_scripts.h"

namespace kelto {

enum class AutomationPermission { granted, denied, notDetermined, appNotRunning, unknown };

// Whether this program may script an application, per target; a determined status is reused
// for 15 seconds. Shared by the providers and the permissions screen; thread-safe.
class AutomationAccess {
public:
    using Now = std::function<Date()>;

    static constexpr double cacheLifetime = 15.0;

    explicit AutomationAccess(std::shared_ptr<platform::AutomationScripts> system,
                              Now now = currentDate);
    AutomationAccess(const AutomationAccess&) = delete;
    AutomationAccess& operator=(const AutomationAccess&) = delete;

    // Never asks the user.
    AutomationPermission status(const std::string& bundleID);
    // Asks the user when nothing is decided yet; the answer replaces the cached one.
    AutomationPermission request(const std::string& bundleID);

    static AutomationPermission permission(int statusCode);

private:
    struct Entry {
        AutomationPermission status;
        Date checkedAt;
    };

    AutomationPermission determine(const std::string& bundleID, bool ask);

    std::shared_ptr<platform::AutomationScripts> system_;
    Now now_;
    std::mutex lock_;
    std::unordered_map<std::string, Entry> cache_;
};

}  // namespace kelto
