/*
 * Holds one remembered window context under a mutex. remember replaces it and resets its lend
 * count, and lend hands it back at most kMaxLends times until the next remember.
 */
#include "tracking/providers/window_context_memory.h"

namespace kelto {

void WindowContextMemory::remember(const AXElement& window,
                                   const std::optional<std::string>& title,
                                   const ActivityContext& context) {
    std::lock_guard lock(mutex_);
    entry_.emplace(Entry{window, title, context, 0});
}

std::optional<ActivityContext> WindowContextMemory::lend(const AXElement& window,
                                                         const std::optional<std::string>& title) {
    std::lock_guard lock(mutex_);
    if (!entry_ || !entry_->window.isSame(window)) return std::nullopt;
    // Without a title, the window match alone decides.
    if (title && entry_->title != title) return std::nullopt;
    if (entry_->lends >= kMaxLends) return std::nullopt;
    ++entry_->lends;
    return entry_->context;
}

}  // namespace kelto
