/*
 * Keeps at most one entry under a mutex. holds and recall match it against a front by pid, timeout
 * and element identity; recall also needs the same title and a window that is not gone. keep and
 * forget swap the entry out, and the old entry is destroyed only after the lock is released.
 */
#include "platform/front_window_match.h"

#include <utility>

namespace kelto::platform {

bool FrontWindowMatch::isFor(const Entry& entry, const Front& front) {
    const auto& kept = entry.front;
    // A front with a null application or window never matches. Timeout is compared exactly, so a
    // read with 0.5 does not reuse a match made with 0.25.
    return kept.pid == front.pid && kept.timeout == front.timeout && front.application &&
           front.window && kept.application->isSameElement(*front.application) &&
           kept.window->isSameElement(*front.window);
}

bool FrontWindowMatch::holds(const Front& front) const {
    std::lock_guard lock(mutex_);
    return entry_ && isFor(*entry_, front);
}

AccessibilityElementRef FrontWindowMatch::recall(const Front& front,
                                                 const std::string& title) const {
    std::lock_guard lock(mutex_);
    if (!entry_ || !isFor(*entry_, front) || entry_->title != title) return nullptr;
    // A window its service reports gone is not handed out, though the entry stays until it is
    // forgotten or replaced.
    if (entry_->window->isGone()) return nullptr;
    return entry_->window;
}

// The entry goes outside the lock: an element may take a lock of its service on its way out.
void FrontWindowMatch::keep(Front front, std::string title, AccessibilityElementRef window) {
    std::optional<Entry> dropped;
    std::lock_guard lock(mutex_);
    dropped = std::exchange(entry_, Entry{std::move(front), std::move(title), std::move(window)});
}

void FrontWindowMatch::forget() {
    std::optional<Entry> dropped;
    std::lock_guard lock(mutex_);
    dropped = std::exchange(entry_, std::nullopt);
}

}  // namespace kelto::platform
