#pragma once

// Small typed values of one database, each stored as JSON text in the `setting` table under a
// dotted key ("workHours.enabled"). Local: no change-log row, `synced` stays 0. Supported value
// types: bool, Date (seconds since 2001 in the JSON) and lists of texts.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date.h"
#include "db/query.h"

namespace kelto::LocalSettings {

namespace detail {
template <class T>
struct Coding;
template <>
struct Coding<bool> {
    static nlohmann::json encode(bool v) { return v; }
    static std::optional<bool> decode(const nlohmann::json& j);
};
template <>
struct Coding<Date> {
    static nlohmann::json encode(Date v);
    static std::optional<Date> decode(const nlohmann::json& j);
};
template <>
struct Coding<std::vector<std::string>> {
    static nlohmann::json encode(const std::vector<std::string>& v) { return v; }
    static std::optional<std::vector<std::string>> decode(const nlohmann::json& j);
};

// The JSON text as the platform's encoder writes it (forward slashes escaped).
std::string text(const nlohmann::json& value);
void store(const std::string& key, const std::optional<std::string>& text, db::Connection& db);
std::optional<nlohmann::json> stored(const std::string& key, db::Connection& db);
}  // namespace detail

// Stores the value under the key; no value removes the key. Runs inside the caller's write.
template <class T>
void set(const std::optional<T>& value, const std::string& key, db::Connection& db) {
    if (!value) {
        detail::store(key, std::nullopt, db);
        return;
    }
    detail::store(key, detail::text(detail::Coding<T>::encode(*value)), db);
}
template <class T>
void set(const T& value, const std::string& key, db::Connection& db) {
    set(std::optional<T>(value), key, db);
}

// The stored value; none when the key is absent, NULL or holds text that is not such a value.
template <class T>
std::optional<T> value(const std::string& key, db::Connection& db) {
    auto json = detail::stored(key, db);
    if (!json) return std::nullopt;
    return detail::Coding<T>::decode(*json);
}

}  // namespace kelto::LocalSettings
