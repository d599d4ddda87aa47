#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/accessibility.h"

namespace kelto::platform {

// The window one service's window list gave for the title of the window another service has
// in front, kept while the same window of the same application stays in front under the same
// title, so that a read at rest goes through the list only once. Held no longer than that:
// the caller forgets it at the first read it does not serve, and a window gone from its
// service is not recalled. Thread-safe.
class FrontWindowMatch {
public:
    // What a match was made for.
    struct Front {
        std::int32_t pid = 0;
        float timeout = 0;
        // The application element the list came from, and the window in front.
        AccessibilityElementRef application;
        AccessibilityElementRef window;
    };

    // Whether a window is kept for this very application and window in front: only then is
    // the front window's title worth a read for `recall`.
    bool holds(const Front& front) const;
    // The window kept for `front` shown under `title`; none when it was another's or is gone.
    AccessibilityElementRef recall(const Front& front, const std::string& title) const;
    void keep(Front front, std::string title, AccessibilityElementRef window);
    void forget();

private:
    struct Entry {
        Front front;
        std::string title;
        AccessibilityElementRef window;
    };

    static bool isFor(const Entry& entry, const Front& front);

    mutable std::mutex mutex_;
    std::optional<Entry> entry_;
};

}  // namespace kelto::platform
