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
    // The matcher refers to its input, which must outlive it.
    const icu::UnicodeString input = unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return false;
    matcher->setTimeLimit(kTimeLimit, status);
    if (U_FAILURE(status)) return false;
    bool found = matcher->find(status);
    return found && U_SUCCESS(status);
}

}  // namespace kelto
