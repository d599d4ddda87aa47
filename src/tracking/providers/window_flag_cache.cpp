/*
 * Finds a window's flag by a linear isSame scan; on a miss it computes the flag unlocked, then
 * appends it, dropping the oldest entry once the limit is reached.
 */
#include "tracking/providers/window_flag_cache.h"

namespace kelto {

bool WindowFlagCache::value(const AXElement& window, const std::function<bool()>& compute) {
    {
        std::lock_guard guard(lock_);
        for (const auto& [cached, flag] : entries_) {
            if (cached.isSame(window)) return flag;
        }
    }
    bool flag = compute();
    std::lock_guard guard(lock_);
    if (!entries_.empty() && entries_.size() >= limit_) entries_.pop_front();
    entries_.emplace_back(window, flag);
    return flag;
}

}  // namespace kelto
