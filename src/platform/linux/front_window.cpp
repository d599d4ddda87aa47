/*
 * Holds the current front window under a mutex so the watcher, the GUI thread and other threads
 * can share it, and remembers which window was last reported to the workspace. set emits activated
 * outside the lock, and only when the window id changes, not when the title or other facts do.
 */
#include "platform/linux/front_window.h"

#include <atomic>

namespace kelto::platform {

std::uint64_t FrontWindowState::newWindowID() {
    // The counter is atomic so ids handed out on any thread stay unique. Starting at 1 keeps 0,
    // FrontWindow's default, unused.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void FrontWindowState::set(std::optional<FrontWindow> front) {
    bool switched = false;
    {
        std::lock_guard guard(mutex_);
        auto windowOf = [](const std::optional<FrontWindow>& w) {
            return w ? std::optional(w->window) : std::nullopt;
        };
        switched = windowOf(front) != windowOf(front_);
        front_ = std::move(front);
    }
    // The signal is emitted after the lock is released, so receivers can call current or report
    // without deadlocking.
    if (switched) emit activated();
}

std::optional<FrontWindow> FrontWindowState::current() const {
    std::lock_guard guard(mutex_);
    return front_;
}

std::optional<FrontWindow> FrontWindowState::report() {
    std::lock_guard guard(mutex_);
    reported_ = front_ ? std::optional(front_->window) : std::nullopt;
    return front_;
}

std::optional<FrontWindow> FrontWindowState::reported(std::int32_t pid) const {
    std::lock_guard guard(mutex_);
    if (!front_ || !reported_ || front_->window != *reported_) return std::nullopt;
    // The pid check applies only when both sides know a pid; 0 on either side skips it.
    if (pid > 0 && front_->pid > 0 && front_->pid != pid) return std::nullopt;
    return front_;
}

}  // namespace kelto::platform
