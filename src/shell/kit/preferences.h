#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/stored_enum.h"
#include "platform/user_defaults.h"
#include "shell/kit/preference.h"

namespace kelto::kit {

// The preferences the screens read and write ("menuBar.format", "timeline.hourHeight", …), over
// the user's preference store. A missing value, or one stored with a type that does not read
// as the asked type (text where a number belongs, a number where text belongs), reads as the
// caller's default: a damaged preference file never stops a screen. `changed(key)` follows every
// write to the store, also writes made around this object; `onChange` hears one key only, so a
// model reacts to its own keys and to nothing else. GUI thread.
class Preferences : public QObject {
    Q_OBJECT
public:
    explicit Preferences(platform::UserDefaults& defaults, QObject* parent = nullptr);

    bool boolValue(std::string_view key, bool fallback) const;
    std::int64_t integerValue(std::string_view key, std::int64_t fallback) const;
    double doubleValue(std::string_view key, double fallback) const;
    std::string stringValue(std::string_view key, std::string_view fallback) const;
    // A stored enumeration: the text parsed by `parse` (a `parse…` of the stored-enum kind);
    // text it rejects reads as the fallback.
    template <class E, class Parse>
    E enumValue(std::string_view key, E fallback, Parse parse) const {
        auto text = defaults_.stringValue(key);
        if (!text) return fallback;
        std::optional<E> value = parse(*text);
        return value ? *value : fallback;
    }

    // A declared preference: its stored value, or its fallback.
    template <class T>
    T value(const Preference<T>& preference) const {
        if constexpr (std::is_same_v<T, bool>) {
            return boolValue(preference.key, preference.fallback);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return integerValue(preference.key, preference.fallback);
        } else if constexpr (std::is_same_v<T, double>) {
            return doubleValue(preference.key, preference.fallback);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return stringValue(preference.key, preference.fallback);
        } else {
            static_assert(StoredEnum<T>, "a preference holds a bool, number, text or stored enum");
            return enumValue(preference.key, preference.fallback,
                             [](std::string_view text) { return parseEnum<T>(text); });
        }
    }
    template <class T>
    void set(const Preference<T>& preference, const T& value) {
        if constexpr (StoredEnum<T>) {
            set(preference.key, toString(value));
        } else {
            set(preference.key, value);
        }
    }
    // Calls `onChanged` on `context`'s thread after each write or removal of this preference.
    template <class T, class F>
    QMetaObject::Connection onChange(const Preference<T>& preference, QObject* context,
                                     F onChanged) {
        return connect(this, &Preferences::changed, context,
                       [key = preference.key, onChanged = std::move(onChanged)](const QString& changed) {
                           if (changed == QLatin1String(key.data(), qsizetype(key.size()))) onChanged();
                       });
    }

    bool contains(std::string_view key) const { return defaults_.contains(key); }

    void set(std::string_view key, bool value);
    void set(std::string_view key, std::int64_t value);
    void set(std::string_view key, int value) { set(key, static_cast<std::int64_t>(value)); }
    void set(std::string_view key, double value);
    void set(std::string_view key, std::string_view value);
    void set(std::string_view key, const char* value) { set(key, std::string_view(value)); }
    void set(std::string_view key, const std::string& value) { set(key, std::string_view(value)); }
    void remove(std::string_view key);

    platform::UserDefaults& defaults() const { return defaults_; }

signals:
    void changed(const QString& key);

private:
    platform::UserDefaults& defaults_;
};

}  // namespace kelto::kit
