#include "platform/linux/process_programs.h"

#include <filesystem>
#include <system_error>

namespace kelto::platform {

std::optional<ProcessPrograms::Key> ProcessPrograms::keyOf(std::int32_t pid,
                                                           const WindowFacts& window) {
    const auto& windowClass =
        window.className && !window.className->empty() ? window.className : window.classInstance;
    if (pid <= 0 || !windowClass || windowClass->empty()) return std::nullopt;
    return Key{pid, *windowClass};
}

void ProcessPrograms::learn(std::int32_t pid, const WindowFacts& window,
                            const WindowApplication& app) {
    const auto key = keyOf(pid, window);
    if (!key) return;
    std::lock_guard lock(mutex_);
    if (known_.size() >= kMaxKept && !known_.contains(*key)) {
        std::erase_if(known_, [](const auto& entry) {
            std::error_code error;
            return !std::filesystem::exists("/proc/" + std::to_string(entry.first.first), error);
        });
        if (known_.size() >= kMaxKept) return;
    }
    known_.insert_or_assign(*key, app);
}

std::optional<WindowApplication> ProcessPrograms::find(std::int32_t pid,
                                                       const WindowFacts& window) const {
    const auto key = keyOf(pid, window);
    if (!key) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto found = known_.find(*key);
    if (found == known_.end()) return std::nullopt;
    return found->second;
}

}  // namespace kelto::platform
