#include <gtest/gtest.h>

#include "core/context_presentation.h"

namespace kelto {
namespace {

TEST(ContextPresentation, ShortLabel) {
    using T = ContextType;
    const struct {
        std::optional<ContextType> type;
        std::optional<std::string_view> value;
        std::optional<std::string_view> domain;
        std::optional<std::string> label;
    } cases[] = {
        {T::url, "https://www.example.com/a", "example.com", "example.com"},
        {T::url, "https://www.example.com/a", std::nullopt, "https://www.example.com/a"},
        {T::url, "about:blank", "", ""},
        {T::file, "~/Projects/app/main.c", std::nullopt, "main.c"},
        {T::file, "~/Projects/app/main.c", "ignored.com", "main.c"},
        {T::folder, "~", std::nullopt, "~"},
        {T::folder, "~/Projects/app/", std::nullopt, "app"},
        {T::folder, "/", std::nullopt, "/"},
        {T::folder, "", std::nullopt, ""},
        {T::title, "Inbox - Mail / Work", "example.com", "Inbox - Mail / Work"},
        {T::none, "a/b", std::nullopt, "a/b"},
        {std::nullopt, "a/b", "example.com", "a/b"},
        {T::url, std::nullopt, "example.com", std::nullopt},
        {T::file, std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContextPresentation::shortLabel(c.type, c.value, c.domain), c.label)
            << c.value.value_or("<none>");
    }
}

}  // namespace
}  // namespace kelto
