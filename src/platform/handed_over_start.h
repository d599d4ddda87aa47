#pragma once

#include <QRunnable>
#include <QThreadPool>

#include <utility>

#include "core/sanitizer_hand_over.h"

namespace kelto::platform {

namespace detail {

// A pool's task that marks its start as the end of its hand-over.
template <class F>
class HandedOverTask : public QRunnable {
public:
    explicit HandedOverTask(F task) : task_(std::move(task)) {}
    void run() override {
        handedOver(this);
        task_();
    }

private:
    F task_;
};

}  // namespace detail

// Starts `task` on `pool`, telling ThreadSanitizer that what the task was built from passes to
// the pool's thread there (it cannot see the lock inside Qt that makes it so).
template <class F>
void startHandedOver(QThreadPool& pool, F task) {
    auto* runnable = new detail::HandedOverTask<F>(std::move(task));
    handingOver(runnable);
    pool.start(runnable);
}

}  // namespace kelto::platform
