/*
 * Turns whatever a backend stored under a key into the type the caller asks for, and announces
 * every write and removal. Each typed read fetches the raw variant through the backend's read(),
 * and a visitor for the target type handles each of the four stored kinds, so text kept by
 * text-only backends reads the same as a native value. set() and remove() call the backend first
 * and emit changed afterwards, so a receiver that reads on the signal does so after the backend
 * has taken the change.
 */
#include "platform/user_defaults.h"

#include <charconv>

#include "core/date.h"
#include "core/text.h"

namespace kelto::platform {
namespace {

// Whole text as a number, with an optional leading "+"; surrounding white space is ignored.
template <class Number>
std::optional<Number> parseNumber(std::string_view raw) {
    // Trimming first lets " 42\n" read as 42; from_chars accepts a leading '-' but not '+', hence
    // the prefix is stripped by hand.
    std::string trimmed = text::trimmingWhitespaceAndNewlines(raw);
    std::string_view s = trimmed;
    if (s.starts_with('+')) s.remove_prefix(1);
    Number value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Empty text, an out-of-range number, or any trailing character as in "12abc" gives none; "+"
    // alone is empty once stripped and fails too.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

struct AsDouble {
    std::optional<double> operator()(bool b) const { return b ? 1.0 : 0.0; }
    std::optional<double> operator()(std::int64_t i) const { return static_cast<double>(i); }
    std::optional<double> operator()(double d) const { return d; }
    std::optional<double> operator()(const std::string& s) const { return parseNumber<double>(s); }
};

struct AsInteger {
    std::optional<std::int64_t> operator()(bool b) const { return b ? 1 : 0; }
    std::optional<std::int64_t> operator()(std::int64_t i) const { return i; }
    std::optional<std::int64_t> operator()(double d) const { return truncatedInt64(d); }
    std::optional<std::int64_t> operator()(const std::string& s) const {
        if (auto i = parseNumber<std::int64_t>(s)) return i;
        // Integer text is tried first so a large value such as "9007199254740993" keeps every
        // digit; only decimal text like "2.9" falls back to double and is truncated, giving 2.
        if (auto d = parseNumber<double>(s)) return truncatedInt64(*d);
        return std::nullopt;
    }
};

struct AsBool {
    std::optional<bool> operator()(bool b) const { return b; }
    std::optional<bool> operator()(std::int64_t i) const { return i != 0; }
    std::optional<bool> operator()(double d) const { return d != 0.0; }
    std::optional<bool> operator()(const std::string& s) const {
        // Case and surrounding space are dropped before comparing, so " YES " is true; any other
        // text falls back to a number, so "0.0" is false and "2" is true.
        std::string word = text::lowercased(text::trimmingWhitespaceAndNewlines(s));
        if (word == "true" || word == "yes") return true;
        if (word == "false" || word == "no") return false;
        if (auto d = parseNumber<double>(word)) return *d != 0.0;
        return std::nullopt;
    }
};

template <class Visitor>
auto coerce(const std::optional<DefaultsValue>& value, Visitor visitor) -> decltype(visitor(true)) {
    if (!value) return std::nullopt;
    return std::visit(visitor, *value);
}

}  // namespace

std::optional<bool> UserDefaults::boolValue(std::string_view key) const {
    return coerce(read(key), AsBool{});
}

std::optional<std::int64_t> UserDefaults::integerValue(std::string_view key) const {
    return coerce(read(key), AsInteger{});
}

std::optional<double> UserDefaults::doubleValue(std::string_view key) const {
    return coerce(read(key), AsDouble{});
}

std::optional<std::string> UserDefaults::stringValue(std::string_view key) const {
    auto value = read(key);
    if (!value) return std::nullopt;
    // No coercion here: a number or bool stored under this key gives none rather than its text.
    if (const auto* s = std::get_if<std::string>(&*value)) return *s;
    return std::nullopt;
}

void UserDefaults::set(std::string_view key, const DefaultsValue& value) {
    write(key, value);
    // Emitted after write() returns, with the key converted from UTF-8, and emitted even when the
    // new value equals the old one.
    emit changed(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

void UserDefaults::remove(std::string_view key) {
    erase(key);
    emit changed(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

}  // namespace kelto::platform
