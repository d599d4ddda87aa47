#pragma once

#include <atomic>
#include <memory>

#include "platform/idle_clock.h"

namespace kelto::platform {

class X11Display;

// The X server's screen-saver clock. Without the extension, or once the connection is lost,
// the user counts as present (0 s).
class X11IdleClock : public IdleClock {
public:
    explicit X11IdleClock(std::shared_ptr<X11Display> display);
    double secondsSinceLastInput() const override;

private:
    std::shared_ptr<X11Display> display_;
    mutable std::atomic<bool> reported_{false};
};

}  // namespace kelto::platform
