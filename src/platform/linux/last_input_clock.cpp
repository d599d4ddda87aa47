#include "platform/linux/last_input_clock.h"

#include <algorithm>

namespace kelto::platform {

double LastInputClock::secondsSinceLastInput() const {
    std::lock_guard guard(mutex_);
    if (!lastInput_) return 0.0;
    return std::max(0.0, std::chrono::duration<double>(Clock::now() - *lastInput_).count());
}

void LastInputClock::setLastInput(Clock::time_point moment) {
    std::lock_guard guard(mutex_);
    lastInput_ = moment;
}

void LastInputClock::setPresent() {
    std::lock_guard guard(mutex_);
    lastInput_.reset();
}

}  // namespace kelto::platform
