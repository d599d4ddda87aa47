#pragma once

#include <memory>

#include "platform/idle_clock.h"

namespace kelto {

// Seconds since the user's last input, as the engine's idle function. Copyable; safe to call
// from any thread.
class IdleMonitor {
public:
    explicit IdleMonitor(std::shared_ptr<const platform::IdleClock> clock)
        : clock_(std::move(clock)) {}

    double secondsSinceLastInput() const { return clock_->secondsSinceLastInput(); }
    double operator()() const { return secondsSinceLastInput(); }

private:
    std::shared_ptr<const platform::IdleClock> clock_;
};

}  // namespace kelto
