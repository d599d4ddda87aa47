#pragma once

namespace kelto::platform {

// Whether the program starts when the user logs in.
class LoginItem {
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    virtual ~LoginItem() = default;

    // Read from where the desktop keeps it, at each call.
    virtual Status status() const = 0;
    // Both throw with a readable text when the desktop refuses the change.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
};

}  // namespace kelto::platform
