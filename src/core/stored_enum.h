#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kelto {

// An enumeration stored as exact, case-sensitive text. Specialise `EnumTexts<E>` with
// `static constexpr std::array<std::string_view, N> values` listing each case's text in
// declaration order (the enumerators must be 0...N-1).
template <class E>
struct EnumTexts;

template <class E>
concept StoredEnum = std::is_enum_v<E> && requires { EnumTexts<E>::values; };

template <StoredEnum E>
constexpr std::string_view toString(E e) {
    return EnumTexts<E>::values[static_cast<std::size_t>(e)];
}

// The case whose text equals `text` exactly; no value for any other text.
template <StoredEnum E>
constexpr std::optional<E> parseEnum(std::string_view text) {
    const auto& values = EnumTexts<E>::values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == text) return static_cast<E>(i);
    }
    return std::nullopt;
}

template <StoredEnum E>
std::vector<E> allCases() {
    std::vector<E> out;
    for (std::size_t i = 0; i < EnumTexts<E>::values.size(); ++i) out.push_back(static_cast<E>(i));
    return out;
}

}  // namespace kelto
