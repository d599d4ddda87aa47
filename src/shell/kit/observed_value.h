#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kelto::kit {

// A value observed for a key (a day, a query, a fetch interval): the source keeps delivering
// values for the current key until the key changes, when it is stopped and started anew. Every
// value and error carries the generation it was started in; one from an older generation, or
// one arriving after the owner is gone, is dropped, so a late answer never overwrites a newer
// one. The source's callbacks must run on the owner's thread (a GUI executor or a queued call).
template <class Key, class Value>
class ObservedValue {
public:
    using Deliver = std::function<void(Value)>;
    using Fail = std::function<void(const std::string&)>;
    // Starts delivering for `key`; returns what keeps the delivery running (a db::Observation,
    // say), released when the key changes or the value stops. Null when nothing needs keeping.
    using Source = std::function<std::shared_ptr<void>(const Key& key, Deliver, Fail)>;

    ObservedValue(Source source, Deliver onValue, Fail onError = {})
        : source_(std::move(source)), shared_(std::make_shared<Shared>()) {
        shared_->onValue = std::move(onValue);
        shared_->onError = std::move(onError);
    }
    ObservedValue(const ObservedValue&) = delete;
    ObservedValue& operator=(const ObservedValue&) = delete;
    ~ObservedValue() { stop(); }

    // Starts for `key` unless it is already the current key; true when it started.
    bool setKey(Key key) {
        if (key_ && *key_ == key) return false;
        restart(std::move(key));
        return true;
    }

    // Starts for `key` in a new generation, also when the key is unchanged.
    void restart(Key key) {
        stop();
        key_ = std::move(key);
        const std::uint64_t generation = shared_->generation;
        const std::weak_ptr<Shared> weak = shared_;
        running_ = source_(
            *key_,
            [weak, generation](Value value) {
                auto shared = weak.lock();
                if (shared && shared->generation == generation && shared->onValue) {
                    shared->onValue(std::move(value));
                }
            },
            [weak, generation](const std::string& error) {
                auto shared = weak.lock();
                if (shared && shared->generation == generation && shared->onError) {
                    shared->onError(error);
                }
            });
    }

    // Stops the delivery and forgets the key; nothing under way arrives any more.
    void stop() {
        ++shared_->generation;
        running_.reset();
        key_.reset();
    }

    const std::optional<Key>& key() const { return key_; }

private:
    struct Shared {
        std::uint64_t generation = 0;
        Deliver onValue;
        Fail onError;
    };

    Source source_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<void> running_;
    std::optional<Key> key_;
};

}  // namespace kelto::kit
