#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tracking/activity_context.h"

namespace kelto {

// The frontmost application as the engine hands it to the providers.
struct AppIdentity {
    std::int32_t pid = 0;
    std::string bundleID;
    std::string name;
    bool operator==(const AppIdentity&) const = default;
};

// Reads what an application shows. Implementations are immutable and run off the GUI thread;
// they never log and never report errors: unreadable data gives a weaker context or none.
class ContextProvider {
public:
    virtual ~ContextProvider() = default;
    // Whether this provider serves the application; pure and cheap.
    virtual bool canHandle(std::string_view bundleID) const = 0;
    virtual std::optional<ActivityContext> context(const AppIdentity& app) const = 0;
};

}  // namespace kelto
