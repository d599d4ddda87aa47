#pragma once

#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace kelto::db {

// A thread of its own where values are let go: what one held (a year of rows, say) is freed
// there rather than on the thread that drops it, which is usually the GUI thread. Handing one
// over never waits for that thread.
class ReleaseLane {
public:
    ReleaseLane() = default;
    ReleaseLane(const ReleaseLane&) = delete;
    ReleaseLane& operator=(const ReleaseLane&) = delete;
    ~ReleaseLane() { close(); }

    // Drops `value` on the lane's thread, or here once the lane is closed.
    void release(std::shared_ptr<const void> value);
    // Drops what is handed over still, and from now on every value where it is released.
    void close();

private:
    void run();

    std::mutex mutex_;
    std::vector<std::shared_ptr<const void>> released_;
    bool closed_ = false;
    // A semaphore wakes the thread without the waits a condition variable's signal may have.
    std::counting_semaphore<> wake_{0};
    std::thread thread_;
};

}  // namespace kelto::db
