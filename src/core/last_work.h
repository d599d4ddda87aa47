#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kelto {

// Whether the thread of this process is at work: running, waiting for a core or for the disk (a
// save's sync); not when it sleeps, as on a pipe nobody opens or a lock held elsewhere.
bool atWork(pid_t thread);

// How long going away waits for another thread's last work. On a busy machine that thread may
// wait its turn for a core or the disk for long: the wait goes on while it is at work, and ends
// once it has slept `asleep` in a row (on a file that never answers) or at `latest`.
struct LastWorkPatience {
    std::chrono::milliseconds asleep;
    std::chrono::steady_clock::time_point latest;
};

// Waits on `condition` under `lock` until `done()`, with that patience for the thread whose id
// `thread` holds (0: not started yet, which is waiting for a core). Whether `done()` holds.
template <class Done>
bool waitForLastWork(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                     const std::atomic<pid_t>& thread, LastWorkPatience patience, Done done) {
    // How often the thread's state is looked at.
    constexpr std::chrono::milliseconds kLook{20};
    auto working = std::chrono::steady_clock::now();
    for (;;) {
        if (condition.wait_for(lock, kLook, done)) return true;
        const auto now = std::chrono::steady_clock::now();
        const pid_t id = thread.load();
        if (id == 0 || atWork(id)) working = now;
        if (now - working >= patience.asleep || now >= patience.latest) return done();
    }
}

}  // namespace kelto
