#pragma once

#include <optional>

namespace kelto {

// A clock that keeps counting while the computer sleeps, with one wait on it that another
// thread can cut short.
class ContinuousClock {
public:
    virtual ~ContinuousClock() = default;
    // Seconds since an arbitrary start.
    virtual double now() const = 0;
    // Blocks until the clock reaches `deadline` (without one: until interrupted) or until
    // `interrupt()`; an interrupt made while nobody waits ends the next wait at once. May also
    // return early; callers check the clock again.
    virtual void wait(std::optional<double> deadline) noexcept = 0;
    virtual void interrupt() = 0;
};

// CLOCK_BOOTTIME: waits on a timer descriptor of that clock, so a deadline that passed during a
// system sleep ends the wait right after waking. Throws std::system_error when the kernel
// refuses the descriptors.
class BootTimeClock : public ContinuousClock {
public:
    BootTimeClock();
    ~BootTimeClock() override;
    BootTimeClock(const BootTimeClock&) = delete;
    BootTimeClock& operator=(const BootTimeClock&) = delete;

    double now() const override;
    void wait(std::optional<double> deadline) noexcept override;
    void interrupt() override;

private:
    int timer_ = -1;
    int wake_ = -1;
};

}  // namespace kelto
