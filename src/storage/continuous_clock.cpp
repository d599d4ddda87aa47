/*
 * Implements the boot-time clock with a CLOCK_BOOTTIME timer descriptor and an eventfd. wait()
 * arms the timer at the absolute deadline and polls both descriptors, so either the deadline or
 * interrupt() ends it. It then drains whichever fired, so that one does not end the next wait. An
 * interrupt with no waiter stays pending until the next wait drains it.
 */
#include "storage/continuous_clock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <system_error>

namespace kelto {
namespace {

[[noreturn]] void throwSystemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Splits seconds into whole seconds and nanoseconds, e.g. 2.5 gives 2 s and 500000000 ns;
// negatives become 0.
timespec toTimespec(double seconds) {
    // Beyond about 30 years from boot is as good as never.
    seconds = std::clamp(seconds, 0.0, 1e9);
    timespec t{};
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    // Rounding a fraction just under one can reach 1e9, which is not a valid nanosecond field.
    if (t.tv_nsec >= 1000000000L) t.tv_nsec = 999999999L;
    // An all-zero value would disarm the timer instead of firing it.
    if (t.tv_sec == 0 && t.tv_nsec == 0) t.tv_nsec = 1;
    return t;
}

// Reading resets the descriptor's count; both descriptors are non-blocking, so an empty one fails
// with EAGAIN instead of blocking.
void drain(int fd) {
    std::uint64_t count = 0;
    while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

}  // namespace

BootTimeClock::BootTimeClock() {
    timer_ = ::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer_ < 0) throwSystemError("Could not create a boot-time timer");
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        const int error = errno;
        ::close(timer_);
        // close may overwrite errno, so it is restored for the thrown error to report the eventfd
        // failure.
        errno = error;
        throwSystemError("Could not create an event descriptor");
    }
}

BootTimeClock::~BootTimeClock() {
    ::close(timer_);
    ::close(wake_);
}

double BootTimeClock::now() const {
    timespec t{};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BootTimeClock::wait(std::optional<double> deadline) noexcept {
    // A deadline already reached, or NaN, returns without arming the timer.
    if (deadline && !(*deadline > now())) return;
    itimerspec spec{};
    if (deadline) spec.it_value = toTimespec(*deadline);
    // Should the timer refuse, poll's own timeout still ends the wait, if not across a sleep.
    int timeout = -1;
    if (::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &spec, nullptr) != 0 && deadline) {
        // Milliseconds left, plus one so truncation does not wake early: 0.0004 s left gives 1.4,
        // so 1 ms.
        timeout = static_cast<int>(std::min((*deadline - now()) * 1000.0 + 1.0, double{INT_MAX}));
    }
    pollfd fds[2] = {{timer_, POLLIN, 0}, {wake_, POLLIN, 0}};
    int ready = 0;
    do {
        ready = ::poll(fds, 2, timeout);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return;
    if (fds[0].revents & POLLIN) drain(timer_);
    if (fds[1].revents & POLLIN) drain(wake_);
}

void BootTimeClock::interrupt() {
    const std::uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

}  // namespace kelto
