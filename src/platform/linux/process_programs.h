#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/linux/window_application.h"

namespace kelto::platform {

// The application each process was last seen with in a window that names one, by window class:
// a window of the same program that names none (a secondary window, a dialog not marked as one)
// shares the class and counts to that application. A window of another class, or of another
// process, finds nothing. Threads may share it.
class ProcessPrograms {
public:
    // At most this many are kept; those of processes gone make room first.
    static constexpr std::size_t kMaxKept = 256;

    void learn(std::int32_t pid, const WindowFacts& window, const WindowApplication& app);
    std::optional<WindowApplication> find(std::int32_t pid, const WindowFacts& window) const;

private:
    using Key = std::pair<std::int32_t, std::string>;
    static std::optional<Key> keyOf(std::int32_t pid, const WindowFacts& window);

    mutable std::mutex mutex_;
    std::map<Key, WindowApplication> known_;
};

}  // namespace kelto::platform
