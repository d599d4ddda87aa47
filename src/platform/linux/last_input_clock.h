#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "platform/idle_clock.h"

namespace kelto::platform {

// An idle clock fed by a desktop that tells the moment of the last input, or that the user is
// present, as events or answers arrive; read from any thread. Until told otherwise the user
// counts as present.
class LastInputClock : public IdleClock {
public:
    using Clock = std::chrono::steady_clock;

    double secondsSinceLastInput() const override;

    void setLastInput(Clock::time_point moment);
    void setPresent();

private:
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> lastInput_;
};

}  // namespace kelto::platform
