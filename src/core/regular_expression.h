#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace kelto {

// An ICU regular expression, compiled once. Immutable, so one instance may be searched from
// any number of threads at once (each search uses its own matcher).
class RegularExpression {
public:
    // Patterns and subjects come from users and from pages outside our control: a search that
    // runs longer than this many ICU time-limit steps (of the order of a millisecond each) gives
    // up and finds nothing, so a catastrophic pattern cannot stall the caller.
    static constexpr int kTimeLimit = 50;

    // No value when the pattern does not compile.
    static std::shared_ptr<const RegularExpression> compile(std::string_view pattern,
                                                            bool caseInsensitive);
    // ICU's description of why the pattern does not compile; no value when it compiles.
    static std::optional<std::string> compileError(std::string_view pattern, bool caseInsensitive);

    // Whether the expression matches anywhere in the text. A search that runs out of time or
    // memory counts as no match.
    bool find(std::string_view text) const;
    // The text of capture group `group` in the first match; none without a match, when the
    // group took no part in it, or when the search runs out of time or memory.
    std::optional<std::string> capture(std::string_view text, int group) const;

    ~RegularExpression();
    RegularExpression(const RegularExpression&) = delete;
    RegularExpression& operator=(const RegularExpression&) = delete;

private:
    explicit RegularExpression(std::unique_ptr<icu::RegexPattern> pattern);
    std::unique_ptr<icu::RegexPattern> pattern_;
};

}  // namespace kelto
