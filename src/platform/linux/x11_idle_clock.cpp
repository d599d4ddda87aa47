/*
 * Reads idle time from the display's screen-saver clock and falls back to zero seconds when the
 * display gives none.
 */
#include "platform/linux/x11_idle_clock.h"

#include "core/log.h"
#include "platform/linux/x11_display.h"

namespace kelto::platform {

X11IdleClock::X11IdleClock(std::shared_ptr<X11Display> display) : display_(std::move(display)) {}

double X11IdleClock::secondsSinceLastInput() const {
    if (auto seconds = display_->idleSeconds()) return *seconds;
    // The exchange makes only the first failing call log, across threads too.
    if (!reported_.exchange(true)) {
        log("tracking")
            ->info("The X server does not tell the idle time; idle time is not measured");
    }
    return 0.0;
}

}  // namespace kelto::platform
