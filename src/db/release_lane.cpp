/*
 * Frees shared values on a worker thread. release() queues a value and signals the semaphore, and
 * run() swaps the queue out under the lock. close() marks the lane closed and joins the thread.
 */
#include "db/release_lane.h"

namespace kelto::db {

void ReleaseLane::release(std::shared_ptr<const void> value) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;  // `value` goes here, after the lock
        released_.push_back(std::move(value));
        // The thread starts on the first hand-over, so a lane that is never used never starts one.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.release();
}

void ReleaseLane::close() {
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        closed_ = true;
        thread.swap(thread_);
    }
    wake_.release();
    if (thread.joinable()) thread.join();
    released_.clear();
}

void ReleaseLane::run() {
    for (;;) {
        wake_.acquire();
        std::vector<std::shared_ptr<const void>> dropped;
        bool closed = false;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(released_);
            closed = closed_;
        }
        // Dropped outside the lock, so a slow destruction never holds up release().
        dropped.clear();
        if (closed) return;
    }
}

}  // namespace kelto::db
