#pragma once

#include <string_view>

namespace kelto::kit {

// One preference: its key and the value it reads as when absent or stored with a type that
// does not read as T. T is bool, std::int64_t, double, std::string or a stored enumeration.
// Declared once (shell/ui_preferences.h) and read and written through kit::Preferences.
template <class T>
struct Preference {
    std::string_view key;
    T fallback;
};

}  // namespace kelto::kit
