#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "storage/continuous_clock.h"

namespace kelto::testing {

// A continuous clock that moves only when the test advances it.
class FakeContinuousClock : public ContinuousClock {
public:
    double now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void wait(std::optional<double> deadline) noexcept override {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        deadline_ = deadline;
        changed_.notify_all();
        changed_.wait(lock, [&] { return interrupted_ || (deadline && now_ >= *deadline); });
        interrupted_ = false;
        waiting_ = false;
    }
    void interrupt() override {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }

    void advance(double seconds) {
        std::lock_guard lock(mutex_);
        now_ += seconds;
        changed_.notify_all();
    }
    // Blocks until a thread waits for a deadline that satisfies `accept`, and returns it. The
    // limit only keeps a broken test from hanging.
    std::optional<double> awaitWaiter(const std::function<bool(std::optional<double>)>& accept) {
        std::unique_lock lock(mutex_);
        bool found = changed_.wait_for(lock, std::chrono::seconds(30),
                                       [&] { return waiting_ && accept(deadline_); });
        EXPECT_TRUE(found) << "nobody waits for the expected deadline";
        return deadline_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    double now_ = 1000;
    bool waiting_ = false;
    bool interrupted_ = false;
    std::optional<double> deadline_;
};

}  // namespace kelto::testing
