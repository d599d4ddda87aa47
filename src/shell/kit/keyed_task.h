#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/error_text.h"
#include "platform/handed_over_start.h"
#include "platform/queued_delivery.h"
#include "shell/kit/background_pool.h"

namespace kelto::kit {

// A load that belongs to a key (a period, a query, a project id): work on the background pool
// whose result comes back to the receiver's thread. A new key starts a new generation, and a
// result or error is delivered only while its generation is the newest, the task still exists
// and the receiver still lives, so a late answer never overwrites a newer one. The work runs on
// another thread: it must own what it captures (values, or objects that outlive the task such
// as the database). Use from the receiver's thread only.
template <class Key, class Result>
class KeyedTask {
public:
    using Work = std::function<Result()>;
    using ResultHandler = std::function<void(Result)>;
    using ErrorHandler = std::function<void(const std::string&)>;

    KeyedTask(QObject* receiver, ResultHandler onResult, ErrorHandler onError = {},
              QThreadPool* pool = nullptr)
        : state_(std::make_shared<State>()),
          delivery_(platform::QueuedDelivery::to(receiver)),
          pool_(pool ? pool : &backgroundPool()) {
        state_->onResult = std::move(onResult);
        state_->onError = std::move(onError);
    }
    KeyedTask(const KeyedTask&) = delete;
    KeyedTask& operator=(const KeyedTask&) = delete;
    ~KeyedTask() { ++state_->generation; }

    // Starts `work` for `key` unless `key` is already the current key; true when it started.
    bool setKey(Key key, Work work) {
        if (key_ && *key_ == key) return false;
        restart(std::move(key), std::move(work));
        return true;
    }

    // Starts `work` for `key` in a new generation, also when the key is unchanged (to load
    // again after the data changed).
    void restart(Key key, Work work) {
        key_ = std::move(key);
        const std::uint64_t generation = ++state_->generation;
        state_->running = true;
        platform::startHandedOver(
            *pool_, [work = std::move(work), generation, weak = std::weak_ptr(state_),
                     delivery = delivery_]() mutable {
                auto outcome = std::make_shared<Outcome>();
                try {
                    outcome->result.emplace(work());
                } catch (...) {
                    outcome->error = currentErrorText();
                }
                if (auto state = weak.lock(); !state || state->generation != generation) return;
                delivery->post([weak, generation, outcome] {
                    auto state = weak.lock();
                    if (!state || state->generation != generation) return;
                    state->running = false;
                    if (outcome->result) {
                        if (state->onResult) state->onResult(std::move(*outcome->result));
                    } else if (state->onError) {
                        state->onError(outcome->error);
                    }
                });
            });
    }

    // Drops whatever is under way and forgets the key.
    void cancel() {
        ++state_->generation;
        state_->running = false;
        key_.reset();
    }

    const std::optional<Key>& key() const { return key_; }
    std::uint64_t generation() const { return state_->generation; }
    // True from a start until its result or error is delivered.
    bool isRunning() const { return state_->running; }

private:
    struct State {
        std::atomic<std::uint64_t> generation{0};
        bool running = false;  // receiver's thread only
        ResultHandler onResult;
        ErrorHandler onError;
    };
    struct Outcome {
        std::optional<Result> result;
        std::string error;
    };

    std::shared_ptr<State> state_;
    std::shared_ptr<platform::QueuedDelivery> delivery_;
    QThreadPool* pool_;
    std::optional<Key> key_;
};

}  // namespace kelto::kit
