/*
 * Gives the idle time a test sets; the atomic double lets any thread read the last stored value
 * without a lock.
 */
#pragma once

#include <atomic>

#include "platform/idle_clock.h"

namespace kelto::platform {

class FakeIdleClock : public IdleClock {
public:
    double secondsSinceLastInput() const override { return seconds_.load(); }
    void setSecondsSinceLastInput(double s) { seconds_.store(s); }

private:
    std::atomic<double> seconds_{0.0};
};

}  // namespace kelto::platform
