/*
 * Stores defaults in an in-memory map under a mutex, implementing the base class's read, write and
 * erase hooks.
 */
#pragma once

#include <map>
#include <mutex>

#include "platform/user_defaults.h"

namespace kelto::platform {

// Values in memory, kept with the type they were written with.
class FakeUserDefaults : public UserDefaults {
    Q_OBJECT
public:
    using UserDefaults::UserDefaults;

protected:
    std::optional<DefaultsValue> read(std::string_view key) const override {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void write(std::string_view key, const DefaultsValue& value) override {
        std::lock_guard lock(mutex_);
        // insert_or_assign replaces an earlier value for the key, whatever type that value held.
        values_.insert_or_assign(std::string(key), value);
    }
    void erase(std::string_view key) override {
        std::lock_guard lock(mutex_);
        // Erasing a key that is absent is a no-op.
        if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    }

private:
    mutable std::mutex mutex_;
    // std::less<> lets find take a string_view without building a string; write still builds one
    // because the map owns its keys.
    std::map<std::string, DefaultsValue, std::less<>> values_;
};

}  // namespace kelto::platform
