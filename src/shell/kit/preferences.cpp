/*
 * Reads each typed value from the user-defaults store and returns the caller's fallback when the
 * store yields nothing; writes and removals go straight to the store. The constructor forwards the
 * store's change signal as this object's own, so listeners connect here rather than to the store.
 */
#include "shell/kit/preferences.h"

#include <cmath>

namespace kelto::kit {

Preferences::Preferences(platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    // Queued when a write happens on another thread, so receivers always hear it on ours.
    connect(&defaults_, &platform::UserDefaults::changed, this, &Preferences::changed);
}

bool Preferences::boolValue(std::string_view key, bool fallback) const {
    return defaults_.boolValue(key).value_or(fallback);
}

std::int64_t Preferences::integerValue(std::string_view key, std::int64_t fallback) const {
    return defaults_.integerValue(key).value_or(fallback);
}

double Preferences::doubleValue(std::string_view key, double fallback) const {
    const auto value = defaults_.doubleValue(key);
    // A stored NaN or infinity also reads as the fallback: with fallback 60, a stored infinity
    // returns 60.
    return value && std::isfinite(*value) ? *value : fallback;
}

std::string Preferences::stringValue(std::string_view key, std::string_view fallback) const {
    // Only a missing or unreadable value falls back; a present string is returned as stored.
    if (auto value = defaults_.stringValue(key)) return *value;
    return std::string(fallback);
}

void Preferences::set(std::string_view key, bool value) { defaults_.set(key, value); }

void Preferences::set(std::string_view key, std::int64_t value) { defaults_.set(key, value); }

void Preferences::set(std::string_view key, double value) { defaults_.set(key, value); }

void Preferences::set(std::string_view key, std::string_view value) {
    defaults_.set(key, std::string(value));
}

void Preferences::remove(std::string_view key) { defaults_.remove(key); }

}  // namespace kelto::kit
