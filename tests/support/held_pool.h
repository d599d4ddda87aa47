#pragma once

#include <QCoreApplication>
#include <QThreadPool>

#include <future>

namespace kelto::testing {

// A pool of one thread for a model's background work, which a test can hold up (to see the
// state while the work waits) and settle (let the work finish and deliver its results).
class HeldPool : public QThreadPool {
public:
    HeldPool() { setMaxThreadCount(1); }
    ~HeldPool() override {
        release();
        waitForDone();
    }

    // Occupies the one thread until `release`.
    void hold() {
        release();
        gate_ = std::promise<void>();
        start([gate = gate_.get_future().share()] { gate.wait(); });
        held_ = true;
    }
    void release() {
        if (!held_) return;
        held_ = false;
        gate_.set_value();
    }
    // Lets the work finish and delivers what it posted to this thread, also what that starts.
    void settle() {
        for (int round = 0; round < 5; ++round) {
            waitForDone();
            QCoreApplication::processEvents();
        }
    }

private:
    std::promise<void> gate_;
    bool held_ = false;
};

}  // namespace kelto::testing
