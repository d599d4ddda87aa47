/*
 * Encodes and decodes the JSON values of typed settings and reads and writes their rows in the
 * setting table. set() turns a value into JSON text through text() and store(); value() parses
 * what stored() returns and hands the JSON to the matching Coding::decode.
 */
#include "storage/local_settings.h"

#include <cmath>
#include <stdexcept>

namespace kelto::LocalSettings::detail {

std::optional<bool> Coding<bool>::decode(const nlohmann::json& j) {
    // A number such as 1 is not a bool here and decodes to none.
    if (!j.is_boolean()) return std::nullopt;
    return j.get<bool>();
}

nlohmann::json Coding<Date>::encode(Date v) {
    double seconds = secondsSinceReferenceDate(v);
    // Non-finite seconds have no JSON number, so they are refused when stored, and decode returns
    // none for them.
    if (!std::isfinite(seconds)) throw std::invalid_argument("A date setting must be finite");
    return seconds;
}

std::optional<Date> Coding<Date>::decode(const nlohmann::json& j) {
    if (!j.is_number()) return std::nullopt;
    double seconds = j.get<double>();
    if (!std::isfinite(seconds)) return std::nullopt;
    return dateFromSecondsSinceReferenceDate(seconds);
}

std::optional<std::vector<std::string>> Coding<std::vector<std::string>>::decode(
    const nlohmann::json& j) {
    if (!j.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& element : j) {
        // One non-string element makes the whole list none, not a shorter list.
        if (!element.is_string()) return std::nullopt;
        out.push_back(element.get<std::string>());
    }
    return out;
}

std::string text(const nlohmann::json& value) {
    std::string dumped = value.dump();
    // A "/" can only stand inside a JSON string, where "\/" means the same.
    std::string out;
    out.reserve(dumped.size());
    for (char c : dumped) {
        // Outside strings dump() writes no '/', so escaping each one keeps the JSON valid: "a/b"
        // becomes "a\/b".
        if (c == '/') out += '\\';
        out += c;
    }
    return out;
}

void store(const std::string& key, const std::optional<std::string>& text, db::Connection& db) {
    if (!text) {
        db::execute(db, "DELETE FROM setting WHERE key = ?", key);
        return;
    }
    db::execute(db,
                "INSERT INTO setting (key, value, synced) VALUES (?, ?, 0) ON CONFLICT(key) DO "
                "UPDATE SET value = excluded.value",
                key, *text);
}

std::optional<nlohmann::json> stored(const std::string& key, db::Connection& db) {
    auto text = db::fetchOne<std::string>(db, "SELECT value FROM setting WHERE key = ?", key);
    if (!text) return std::nullopt;
    // Text that is not JSON reads as absent, the same as a missing key.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

}  // namespace kelto::LocalSettings::detail
