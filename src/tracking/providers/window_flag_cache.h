#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "tracking/providers/ax_element.h"

namespace kelto {

// A flag per window, computed once and kept for the most recent `limit` windows. Thread-safe;
// the computation runs outside the lock.
class WindowFlagCache {
public:
    explicit WindowFlagCache(std::size_t limit = 50) : limit_(limit) {}

    bool value(const AXElement& window, const std::function<bool()>& compute);

private:
    std::mutex lock_;
    // Oldest first.
    std::deque<std::pair<AXElement, bool>> entries_;
    std::size_t limit_;
};

}  // namespace kelto
