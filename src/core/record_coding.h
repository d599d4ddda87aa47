#pragma once

// Keyed coding of records. Each record declares its fields once:
//
//     static constexpr auto fields() {
//         return std::tuple{coding::field("id", &Foo::id), coding::field("appId", &Foo::appID)};
//     }
//
// and everything else (coding to keyed values, database columns, row decoding) is generated
// from that one list. Column names are the snake-case forms of the keys.

#include <concepts>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/date.h"
#include "core/stored_enum.h"

namespace kelto::coding {

// One encoded field: NULL, INTEGER (also Booleans), DOUBLE (also dates) or TEXT (also enums).
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class R, class M>
struct Field {
    std::string_view key;
    M R::* member;
    using Record = R;
    using Type = M;
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::* member) {
    return {key, member};
}

// The four bookkeeping fields every synchronisable record ends with.
template <class R>
constexpr auto syncFields() {
    return std::tuple{field("deviceId", &R::deviceID), field("createdAt", &R::createdAt),
                      field("updatedHlc", &R::updatedHLC), field("deleted", &R::deleted)};
}

// "updatedHlc" -> "updated_hlc".
std::string snakeCase(std::string_view key);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// --- encoding of one value ---------------------------------------------------------------

inline Value encodeValue(const std::string& v) { return v; }
inline Value encodeValue(std::int64_t v) { return v; }
inline Value encodeValue(double v) { return v; }
inline Value encodeValue(bool v) { return std::int64_t{v ? 1 : 0}; }
inline Value encodeValue(Date v) { return secondsSince1970(v); }
template <StoredEnum E>
Value encodeValue(E v) {
    return std::string(toString(v));
}
template <class T>
Value encodeValue(const std::optional<T>& v) {
    return v ? encodeValue(*v) : Value{};
}

// --- decoding of one value (throws DecodingError) ------------------------------------------

[[noreturn]] void throwTypeMismatch(std::string_view key, std::string_view expected);

inline void decodeValue(const Value& v, std::string& out, std::string_view key) {
    if (auto* s = std::get_if<std::string>(&v)) {
        out = *s;
        return;
    }
    throwTypeMismatch(key, "text");
}
inline void decodeValue(const Value& v, std::int64_t& out, std::string_view key) {
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        out = *i;
        return;
    }
    throwTypeMismatch(key, "an integer");
}
inline void decodeValue(const Value& v, double& out, std::string_view key) {
    if (auto* d = std::get_if<double>(&v)) {
        out = *d;
        return;
    }
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        out = static_cast<double>(*i);
        return;
    }
    throwTypeMismatch(key, "a number");
}
inline void decodeValue(const Value& v, bool& out, std::string_view key) {
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        out = *i != 0;
        return;
    }
    throwTypeMismatch(key, "a Boolean");
}
inline void decodeValue(const Value& v, Date& out, std::string_view key) {
    double s = 0;
    decodeValue(v, s, key);
    out = dateFromSecondsSince1970(s);
}
template <StoredEnum E>
void decodeValue(const Value& v, E& out, std::string_view key) {
    std::string text;
    decodeValue(v, text, key);
    auto parsed = parseEnum<E>(text);
    if (!parsed) {
        throw DecodingError("Cannot initialize " + std::string(key) + " from invalid value \"" +
                            text + "\"");
    }
    out = *parsed;
}
template <class T>
void decodeValue(const Value& v, std::optional<T>& out, std::string_view key) {
    if (std::holds_alternative<std::monostate>(v)) {
        out.reset();
        return;
    }
    T inner{};
    decodeValue(v, inner, key);
    out = std::move(inner);
}

// --- values this version cannot read ------------------------------------------------------

// The stored value as text, for messages and for reading it as an enumeration text: a number
// in an enumeration column is a text this version does not know either.
std::string textOf(const Value& v);

// Stored bytes as they may go into the log: at most `limit` bytes of them, control and
// direction characters, bytes that are not UTF-8, backslashes and quotes escaped.
std::string loggable(std::string_view bytes, std::size_t limit = 64);

// Logs, once per key and text, that a stored value was read as none. Thread-safe; stops noting
// new texts after a few hundred so a damaged file cannot fill the log or the memory.
void noteUnknownText(std::string_view key, std::string_view text);

// The one reading of a stored optional enumeration: NULL is none, a known text its case, and
// any other value (another version's text, a number, repaired bytes) none as well, logged
// once. Never throws.
template <StoredEnum E>
std::optional<E> readOptionalEnum(const Value& v, std::string_view key) {
    if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
    const std::string text = textOf(v);
    if (auto parsed = parseEnum<E>(text)) return parsed;
    noteUnknownText(key, text);
    return std::nullopt;
}
template <StoredEnum E>
std::optional<E> readOptionalEnum(const std::optional<std::string_view>& text,
                                  std::string_view key) {
    return text ? readOptionalEnum<E>(Value{std::string(*text)}, key) : std::nullopt;
}

// What a record read but cannot hold: per field, the value as stored where the field was read
// as none. Encoding writes the stored value back while the field is still none, so re-saving a
// row this version only partly understands (to move `lastSeen` on, to re-attribute it) leaves
// what it did not understand as it was; setting the field writes the new value. A record opts
// in with a member `coding::KeptValues kept`.
class KeptValues {
public:
    void keep(std::string_view key, Value stored);
    // The stored value of `key` when the field still encodes as NULL; else null.
    const Value* storedFor(std::string_view key, const Value& current) const;
    bool operator==(const KeptValues&) const = default;

private:
    struct Entry {
        std::string key;
        Value stored;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries_;
};

template <class R>
concept KeepsValues = requires(R r) {
    { r.kept } -> std::same_as<KeptValues&>;
};

// The one reading of a stored optional field: NULL is none, and so is a value of another kind
// (text in a number column, say), logged once. Never throws.
template <class T>
std::optional<T> readOptional(const Value& v, std::string_view key) {
    if constexpr (StoredEnum<T>) {
        return readOptionalEnum<T>(v, key);
    } else {
        if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
        try {
            T value{};
            decodeValue(v, value, key);
            return value;
        } catch (const DecodingError&) {
            noteUnknownText(key, textOf(v));
            return std::nullopt;
        }
    }
}

// --- whole records -------------------------------------------------------------------------

template <class R>
constexpr std::size_t fieldCount() {
    return std::tuple_size_v<decltype(R::fields())>;
}

template <class R, class F>
constexpr void forEachField(F&& f) {
    std::apply([&](const auto&... fld) { (f(fld), ...); }, R::fields());
}

// Keys in declaration order.
template <class R>
std::vector<std::string_view> keys() {
    std::vector<std::string_view> out;
    forEachField<R>([&](const auto& fld) { out.push_back(fld.key); });
    return out;
}

// Column names (snake case of the keys) in declaration order.
template <class R>
std::vector<std::string> columns() {
    std::vector<std::string> out;
    forEachField<R>([&](const auto& fld) { out.push_back(snakeCase(fld.key)); });
    return out;
}

// Encoded values in declaration order; absent optionals are NULL.
template <class R>
std::vector<Value> encode(const R& record) {
    std::vector<Value> out;
    out.reserve(fieldCount<R>());
    forEachField<R>([&](const auto& fld) {
        Value value = encodeValue(record.*(fld.member));
        if constexpr (KeepsValues<R>) {
            if (const Value* stored = record.kept.storedFor(fld.key, value)) value = *stored;
        }
        out.push_back(std::move(value));
    });
    return out;
}

// Decodes a record. `lookup(index, key)` returns the value of a field (by its position in
// the declaration and its key), or no value when the key is missing. A missing required key,
// a value of the wrong type or an unknown text of a required enumeration throws DecodingError
// (the row is not one this version can act on); an optional field reads any value it cannot
// read as none (readOptional), kept for re-encoding when R keeps values.
template <class R, class Lookup>
R decode(Lookup&& lookup) {
    R record{};
    std::size_t index = 0;
    forEachField<R>([&](const auto& fld) {
        using M = typename std::decay_t<decltype(fld)>::Type;
        std::optional<Value> v = lookup(index++, fld.key);
        if (!v) {
            if constexpr (IsOptional<M>::value) {
                (record.*(fld.member)).reset();
                return;
            } else {
                throw DecodingError("No value associated with key \"" + std::string(fld.key) +
                                    "\"");
            }
        }
        if constexpr (IsOptional<M>::value) {
            auto& member = record.*(fld.member);
            member = readOptional<typename M::value_type>(*v, fld.key);
            if constexpr (KeepsValues<R>) {
                if (!member && !std::holds_alternative<std::monostate>(*v)) {
                    record.kept.keep(fld.key, *v);
                }
            }
            return;
        }
        decodeValue(*v, record.*(fld.member), fld.key);
    });
    return record;
}

}  // namespace kelto::coding
