#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace kelto::testing {

// Threads that keep every core busy, twice over, while they live: the test's own threads then
// wait for a core as on a loaded machine.
class BusyThreads {
public:
    BusyThreads() {
        const unsigned count = 2 * std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~BusyThreads() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }
    BusyThreads(const BusyThreads&) = delete;
    BusyThreads& operator=(const BusyThreads&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace kelto::testing
