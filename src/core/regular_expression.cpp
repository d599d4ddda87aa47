#include "core/regular_expression.h"

#include <fmt/format.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace kelto {
namespace {

icu::UnicodeString unicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

struct Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
};

Compiled compilePattern(std::string_view pattern, bool caseInsensitive) {
    Compiled out;
    out.pattern.reset(icu::RegexPattern::compile(unicode(pattern),
                                                 caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0,
                                                 out.parseError, out.status));
    if (U_FAILURE(out.status)) out.pattern.reset();
    return out;
}

// A matcher over `input` (which must outlive it) that gives up after the time limit.
std::unique_ptr<icu::RegexMatcher> timedMatcher(const icu::RegexPattern& pattern,
                                                const icu::UnicodeString& input) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status) || !matcher) return nullptr;
    matcher->setTimeLimit(RegularExpression::kTimeLimit, status);
    if (U_FAILURE(status)) return nullptr;
    return matcher;
}

}  // namespace

RegularExpression::RegularExpression(std::unique_ptr<icu::RegexPattern> pattern)
    : pattern_(std::move(pattern)) {}

RegularExpression::~RegularExpression() = default;

std::shared_ptr<const RegularExpression> RegularExpression::compile(std::string_view pattern,
                                                                    bool caseInsensitive) {
    Compiled compiled = compilePattern(pattern, caseInsensitive);
    if (!compiled.pattern) return nullptr;
    return std::shared_ptr<const RegularExpression>(
        new RegularExpression(std::move(compiled.pattern)));
}

std::optional<std::string> RegularExpression::compileError(std::string_view pattern,
                                                           bool caseInsensitive) {
    Compiled compiled = compilePattern(pattern, caseInsensitive);
    if (compiled.pattern) return std::nullopt;
    if (compiled.parseError.offset >= 0) {
        return fmt::format("{} at offset {}", u_errorName(compiled.status),
                           compiled.parseError.offset);
    }
    return std::string(u_errorName(compiled.status));
}

bool RegularExpression::find(std::string_view text) const {
    const icu::UnicodeString input = unicode(text);
    auto matcher = timedMatcher(*pattern_, input);
    if (!matcher) return false;
    UErrorCode status = U_ZERO_ERROR;
    bool found = matcher->find(status);
    return found && U_SUCCESS(status);
}

std::optional<std::string> RegularExpression::capture(std::string_view text, int group) const {
    const icu::UnicodeString input = unicode(text);
    auto matcher = timedMatcher(*pattern_, input);
    if (!matcher) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher->find(status) || U_FAILURE(status)) return std::nullopt;
    if (matcher->start(group, status) < 0 || U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString captured = matcher->group(group, status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    captured.toUTF8String(out);
    return out;
}

}  // namespace kelto
