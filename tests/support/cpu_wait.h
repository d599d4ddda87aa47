#pragma once

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

namespace kelto::testing {

// What the scheduler counted of one thread so far: how long it ran and how long it was ready to
// run but waited for a core. A wait on a lock, a file or a socket is neither.
struct ThreadTimes {
    std::chrono::nanoseconds ran{0};
    std::chrono::nanoseconds waitedForACore{0};
};

// From a schedstat file of /proc; none where the kernel keeps no such figures.
inline std::optional<ThreadTimes> threadTimesIn(const std::string& file) {
    std::ifstream in(file);
    long long ran = 0, waited = 0;
    if (!(in >> ran >> waited)) return std::nullopt;
    return ThreadTimes{std::chrono::nanoseconds(ran), std::chrono::nanoseconds(waited)};
}

// A thread of another process (its main thread when `thread` is the process's id).
inline std::optional<ThreadTimes> threadTimes(pid_t process, pid_t thread) {
    return threadTimesIn("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) +
                         "/schedstat");
}

// The calling thread.
inline std::optional<ThreadTimes> ownThreadTimes() {
    return threadTimesIn("/proc/thread-self/schedstat");
}

// How long, in all, at least one task of the machine waited for a core; none where the kernel
// does not say. It grows about as fast as the clock on a loaded machine and hardly at all on a
// quiet one.
inline std::optional<std::chrono::microseconds> machineWaitForACore() {
    std::ifstream in("/proc/pressure/cpu");
    std::string kind;
    while (in >> kind) {
        std::string field;
        for (int i = 0; i < 4 && in >> field; ++i) {
            if (kind == "some" && field.rfind("total=", 0) == 0) {
                return std::chrono::microseconds(std::stoll(field.substr(6)));
            }
        }
    }
    return std::nullopt;
}

// Whether cores were scarce over a span: some task waited for one at least a fifth of the span.
// False where the kernel does not say, so that nothing is excused there.
class CoreScarcity {
public:
    CoreScarcity() : start_(std::chrono::steady_clock::now()), waited_(machineWaitForACore()) {}

    bool wasScarce() const {
        const auto now = machineWaitForACore();
        if (!waited_ || !now) return false;
        const auto span = std::chrono::steady_clock::now() - start_;
        return (*now - *waited_) * 5 >= span;
    }

private:
    std::chrono::steady_clock::time_point start_;
    std::optional<std::chrono::microseconds> waited_;
};

}  // namespace kelto::testing
