#pragma once

#include <QString>

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/kit/qt_text.h"

namespace kelto::kit {

// One argument of a localized text: text for "%@", a whole number for "%lld".
using LocalizedArgument = std::variant<QString, std::int64_t>;

namespace detail {
inline LocalizedArgument localizedArgument(const QString& s) { return s; }
inline LocalizedArgument localizedArgument(std::string_view s) { return qtext(s); }
inline LocalizedArgument localizedArgument(const std::string& s) {
    return localizedArgument(std::string_view(s));
}
inline LocalizedArgument localizedArgument(const char* s) {
    return localizedArgument(std::string_view(s));
}
template <std::integral N>
    requires(!std::same_as<N, bool> && !std::same_as<N, char>)
LocalizedArgument localizedArgument(N n) {
    return static_cast<std::int64_t>(n);
}
}  // namespace detail

// The user-visible text of a key (the English text) with its placeholders filled in order:
// each "%@" or "%lld" takes the next argument, and "%%" is a percent sign. A text without
// arguments is the key unchanged, as is a placeholder left without an argument; surplus
// arguments are ignored. Keys keep their placeholders; they
// are never rewritten into Qt's "%1" form, and arguments are never scanned for placeholders.
QString localized(std::string_view key, const std::vector<LocalizedArgument>& arguments);

template <class... Args>
QString L(std::string_view key, const Args&... args) {
    return localized(key, {detail::localizedArgument(args)...});
}

}  // namespace kelto::kit
