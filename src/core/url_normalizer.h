#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelto::URLNormalizer {

struct Result {
    std::string url;
    std::optional<std::string> domain;
    bool operator==(const Result&) const = default;
};

// Canonical web address and its domain, or no value when the text is not a usable address.
std::optional<Result> normalize(std::string_view text, bool stripQuery);

}  // namespace kelto::URLNormalizer
