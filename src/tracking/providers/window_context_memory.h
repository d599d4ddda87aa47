#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "tracking/activity_context.h"
#include "tracking/providers/ax_element.h"

namespace kelto {

// The last context read in full from one window, lent to a pass in which a read of that same
// window fails, so that one lost answer does not split the window's time. Lent for a few
// passes in a row at most. Thread-safe.
class WindowContextMemory {
public:
    static constexpr int kMaxLends = 2;

    // Keeps what was read of `window`, with the page title it was read under.
    void remember(const AXElement& window, const std::optional<std::string>& title,
                  const ActivityContext& context);
    // The context kept for `window`, when the window is the one last read and, if `title` is
    // given, still shows the same title; none after `kMaxLends` lends in a row.
    std::optional<ActivityContext> lend(const AXElement& window,
                                        const std::optional<std::string>& title);

private:
    struct Entry {
        AXElement window;
        std::optional<std::string> title;
        ActivityContext context;
        int lends = 0;
    };
    std::mutex mutex_;
    std::optional<Entry> entry_;
};

}  // namespace kelto
