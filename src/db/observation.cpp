/*
 * Re-runs observed fetches on worker threads when committed tables meet the tables a core's last
 * fetch read. Each core's flags (queued, running, finished, cancelled) change under its own mutex,
 * never held together with the center's; changed() queues idle matching cores and notes tables hit
 * during a running fetch. work() fetches, delivers a value or an error, and queues the core again
 * if its new tables were hit meanwhile. Workers start with the first start() and are joined in the
 * destructor.
 */
#include <algorithm>

#include "db/observation_center.h"

namespace kelto::db::detail {

namespace {
bool intersects(const std::set<std::string>& a, const std::set<std::string>& b) {
    return std::any_of(a.begin(), a.end(), [&](const std::string& t) { return b.contains(t); });
}
}  // namespace

void ObservationCore::deliverError(std::string message) {
    // callbackMutex is held both while handing the closure to the executor and while it runs, so
    // once cancel() returns no onError starts.
    std::lock_guard callback(callbackMutex);
    if (cancelled) return;
    // The shared pointer keeps the core alive until the executor runs the closure.
    executor([self = shared_from_this(), message = std::move(message)] {
        std::lock_guard callback(self->callbackMutex);
        if (self->cancelled || !self->onError) return;
        self->onError(message);
    });
}

void ObservationCore::cancel() {
    // Waits for an executor call or callback on another thread; re-entrant from a callback.
    std::lock_guard callback(callbackMutex);
    cancelled = true;
}

// A count below 1 still gives one worker.
ObservationCenter::ObservationCenter(int threadCount, Runner runner)
    : threadCount_(std::max(1, threadCount)),
      runner_(std::move(runner)),
      lane_(std::make_shared<ReleaseLane>()) {}

ObservationCenter::~ObservationCenter() {
    lane_->close();
    {
        std::lock_guard lock(mutex_);
        // Set under mutex_ so a worker between its check and its wait cannot miss the notify.
        stopping_ = true;
    }
    wake_.notify_all();
    // Workers return at their next check even with cores still queued; those are never fetched.
    for (auto& worker : workers_) worker.join();
}

void ObservationCenter::start(const std::shared_ptr<ObservationCore>& core) {
    core->lane = lane_;
    {
        std::lock_guard lock(core->mutex);
        // Marked queued before it enters queue_, so a changed() meanwhile cannot queue it a second
        // time.
        core->queued = true;
    }
    std::lock_guard lock(mutex_);
    live_.push_back(core);
    queue_.push_back(core);
    if (workers_.empty()) {
        // Workers start lazily and capture this, which is why the destructor joins them.
        for (int i = 0; i < threadCount_; ++i) workers_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void ObservationCenter::changed(const std::set<std::string>& tables) {
    if (tables.empty()) return;
    std::vector<std::shared_ptr<ObservationCore>> cores;
    {
        std::lock_guard lock(mutex_);
        // Expired and cancelled cores leave live_ here.
        std::erase_if(live_, [&](const std::weak_ptr<ObservationCore>& weak) {
            auto core = weak.lock();
            if (!core || core->cancelled) return true;
            cores.push_back(std::move(core));
            return false;
        });
    }
    std::vector<std::shared_ptr<ObservationCore>> due;
    for (auto& core : cores) {
        std::lock_guard lock(core->mutex);
        if (core->finished) continue;
        if (core->running) {
            // The running fetch may have read before this commit: decided when it ends.
            core->changedWhileRunning.insert(tables.begin(), tables.end());
        } else if (!core->queued && intersects(core->tables, tables)) {
            // A core already queued will fetch fresh data anyway, so it is not added twice.
            core->queued = true;
            due.push_back(core);
        }
    }
    enqueue(std::move(due));
}

void ObservationCenter::enqueue(std::vector<std::shared_ptr<ObservationCore>> cores) {
    if (cores.empty()) return;
    {
        std::lock_guard lock(mutex_);
        for (auto& core : cores) queue_.push_back(std::move(core));
    }
    wake_.notify_all();
}

void ObservationCenter::work() {
    for (;;) {
        std::shared_ptr<ObservationCore> core;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            core = std::move(queue_.front());
            queue_.pop_front();
        }
        {
            std::lock_guard lock(core->mutex);
            core->queued = false;
            // queued is cleared first, so a later change can queue the core again once it runs.
            if (core->cancelled || core->finished) continue;
            core->running = true;
            // Only commits from here on matter; earlier ones are seen by this fetch.
            core->changedWhileRunning.clear();
        }
        std::set<std::string> tables;
        std::optional<std::string> error;
        try {
            // runner_ receives the tables set to fill while the fetch runs.
            runner_([&](Connection& db) { core->fetch(db); }, tables);
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "Unknown error";
        }
        // Still running while it delivers: a fetch of the same observation on another worker
        // would replace the value being handed on.
        bool deliveryFailed = false;
        if (!core->cancelled) {
            try {
                if (error) {
                    core->deliverError(*error);
                } else {
                    core->deliverFetched();
                }
            } catch (...) {
                // An executor that cannot take the delivery ends the observation, not the worker.
                deliveryFailed = true;
            }
        }
        bool again = false;
        {
            std::lock_guard lock(core->mutex);
            core->running = false;
            if (error || deliveryFailed) {
                // An error or a failed delivery ends the observation: finished cores are never
                // fetched again.
                core->finished = true;
            } else {
                core->tables = std::move(tables);
                // A fetch reads {a, b} while a commit touches {b}: it goes again. A commit
                // touching only {c} leaves it idle.
                again = !core->cancelled && !core->queued &&
                        intersects(core->tables, core->changedWhileRunning);
                if (again) core->queued = true;
            }
        }
        if (again) enqueue({core});
    }
}

}  // namespace kelto::db::detail
