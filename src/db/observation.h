#pragma once

// Value observation: a fetch that runs again after every committed write that changed a table
// it read. Created by Pool::observe; see Observation for the delivery and cancel guarantees.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/query.h"
#include "db/release_lane.h"

namespace kelto::db {

// Runs a callback somewhere: inline, on a worker, or queued to the GUI thread.
using Executor = std::function<void(std::function<void()>)>;

namespace detail {

// The shared state of one observation. The pool's observation workers drive the scheduling
// fields under `mutex`; callbacks run on the executor under `callbackMutex`.
struct ObservationCore : std::enable_shared_from_this<ObservationCore> {
    virtual ~ObservationCore() = default;

    // Runs the fetch on `db` and keeps the result (one worker at a time).
    virtual void fetch(Connection& db) = 0;
    // Offers the kept result for delivery; equal to the previous result: dropped.
    virtual void deliverFetched() = 0;
    void deliverError(std::string message);
    void cancel();

    Executor executor;
    std::function<void(const std::string&)> onError;
    std::shared_ptr<ReleaseLane> lane;  // where it is let go once cancelled
    std::recursive_mutex callbackMutex;  // held around executor calls and callbacks
    std::atomic<bool> cancelled{false};

    std::mutex mutex;
    std::set<std::string> tables;               // read by the last fetch
    std::set<std::string> changedWhileRunning;  // committed while a fetch ran
    bool queued = false;
    bool running = false;
    bool finished = false;
};

template <class T>
class TypedObservation final : public ObservationCore {
public:
    TypedObservation(std::function<T(Connection&)> fetchFunction,
                     std::function<void(const T&)> onValueFunction)
        : fetch_(std::move(fetchFunction)), onValue_(std::move(onValueFunction)) {}

    void fetch(Connection& db) override { fetched_ = fetch_(db); }

    void deliverFetched() override {
        T value = std::move(*fetched_);
        fetched_.reset();
        if (lastFetched_ && *lastFetched_ == value) return;
        lastFetched_ = value;
        {
            std::lock_guard lock(slotMutex_);
            pending_ = std::move(value);
            // One delivery at a time is queued; later values replace its payload.
            if (scheduled_) return;
            scheduled_ = true;
        }
        auto self = std::static_pointer_cast<TypedObservation>(shared_from_this());
        std::lock_guard callback(callbackMutex);
        if (!cancelled) executor([self] { self->deliverPending(); });
    }

private:
    void deliverPending() {
        std::lock_guard callback(callbackMutex);
        std::optional<T> value;
        {
            std::lock_guard lock(slotMutex_);
            value.swap(pending_);
            scheduled_ = false;
        }
        if (cancelled || !value || (lastDelivered_ && *lastDelivered_ == *value)) return;
        // Kept without a copy on the delivering thread; the local reference keeps it alive
        // should the callback deliver again (a nested event loop).
        const auto delivered = std::make_shared<const T>(std::move(*value));
        lastDelivered_ = delivered;
        onValue_(*delivered);
    }

    std::function<T(Connection&)> fetch_;
    std::function<void(const T&)> onValue_;
    std::optional<T> fetched_;
    std::optional<T> lastFetched_;
    std::mutex slotMutex_;
    std::optional<T> pending_;
    bool scheduled_ = false;
    std::shared_ptr<const T> lastDelivered_;
};

}  // namespace detail

// A running observation; destroying it cancels it.
//
// Guarantees: the first value is the fetch's result at start; a value equal to the last one
// is never delivered; while the executor is slow, values coalesce to the latest; a fetch error
// is delivered once to `onError` and ends the observation. After cancel() returns no callback
// runs (it waits for one running on another thread; called from a callback it just stops the
// rest), and the executor is not called any more either; an executor must therefore not block
// on the thread that cancels. A fetch already running finishes on its worker and its result is
// dropped, so the fetch function must own what it captures.
class Observation {
public:
    Observation() = default;
    explicit Observation(std::shared_ptr<detail::ObservationCore> core) : core_(std::move(core)) {}
    Observation(Observation&&) noexcept = default;
    Observation& operator=(Observation&& other) noexcept {
        if (this != &other) {
            cancel();
            core_ = std::move(other.core_);
        }
        return *this;
    }
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation() { cancel(); }

    void cancel() {
        if (!core_) return;
        core_->cancel();
        if (auto lane = core_->lane) {
            lane->release(std::move(core_));
        } else {
            core_.reset();
        }
    }

private:
    std::shared_ptr<detail::ObservationCore> core_;
};

}  // namespace kelto::db
