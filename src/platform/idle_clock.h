#pragma once

namespace kelto::platform {

// Time since the user's last keyboard, pointer or other input in this session.
class IdleClock {
public:
    virtual ~IdleClock() = default;
    // Safe to call from any thread.
    virtual double secondsSinceLastInput() const = 0;
};

}  // namespace kelto::platform
