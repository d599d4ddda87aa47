#pragma once

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kelto::platform {

// A stored preference value.
using DefaultsValue = std::variant<bool, std::int64_t, double, std::string>;

// The user's preference store. Typed reads give no value when the key is absent or its value
// does not read as that type, so "absent" stays distinct from false and 0. Backends may keep
// every value as text; the coercions below are the one definition for all of them. Every write
// and removal emits `changed(key)`. Thread-safe.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool contains(std::string_view key) const { return read(key).has_value(); }
    std::optional<DefaultsValue> object(std::string_view key) const { return read(key); }

    // Numbers: non-zero is true. Text: "true"/"yes"/"false"/"no" in any case, or a number.
    std::optional<bool> boolValue(std::string_view key) const;
    // Doubles and decimal text are truncated toward zero; out-of-range values give none.
    std::optional<std::int64_t> integerValue(std::string_view key) const;
    // Booleans read as 1 and 0; text must be a number from end to end.
    std::optional<double> doubleValue(std::string_view key) const;
    // Only text values.
    std::optional<std::string> stringValue(std::string_view key) const;

    void set(std::string_view key, const DefaultsValue& value);
    void remove(std::string_view key);

signals:
    void changed(const QString& key);

protected:
    virtual std::optional<DefaultsValue> read(std::string_view key) const = 0;
    virtual void write(std::string_view key, const DefaultsValue& value) = 0;
    virtual void erase(std::string_view key) = 0;
};

}  // namespace kelto::platform
