#include "core/regular_expression.h"

#include <fmt/format.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "core/nested_repeats.h"
#include "core/text.h"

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

Compiled compilePattern(const icu::UnicodeString& pattern, bool caseInsensitive) {
    Compiled out;
    out.pattern.reset(icu::RegexPattern::compile(
        pattern, caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, out.parseError, out.status));
    if (U_FAILURE(out.status)) out.pattern.reset();
    return out;
}

// "\1" to "\9" and "\k<name>" outside quoted text. Escapes inside sets count too: taking a
// pattern for one with back-references only shortens its subject.
bool mentionsBackReference(std::string_view pattern) {
    bool quoted = false;
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '\\') continue;
        char next = pattern[i + 1];
        if (quoted) {
            quoted = next != 'E';
        } else if (next == 'Q') {
            quoted = true;
        } else if ((next >= '1' && next <= '9') || next == 'k') {
            return true;
        }
        ++i;
    }
    return false;
}

// Asks a search's deadline, from ICU after each of its steps (with their count) and at every
// 64th start position. Asking at every position cost more than most searches of short titles: the steps
// of the attempts in between are counted all the same, so the skipped checks add no more than
// 64 short attempts to the time between two looks at the clock.
struct Checks {
    static constexpr int kPositionsPerCheck = 64;
    const SearchDeadline* deadline = nullptr;
    mutable int positions = 0;

    void start(const SearchDeadline& d) {
        deadline = &d;
        positions = 0;
    }
    static UBool U_CALLCONV onSteps(const void* self, int32_t steps) {
        return !static_cast<const Checks*>(self)->deadline->passed(steps);
    }
    static UBool U_CALLCONV onPosition(const void* self, int64_t) {
        const auto* checks = static_cast<const Checks*>(self);
        if (checks->positions++ % kPositionsPerCheck != 0) return true;
        return !checks->deadline->passed();
    }
};

// A matcher without input that asks the checks (which must outlive it); no value when ICU has
// no memory for one.
std::unique_ptr<icu::RegexMatcher> boundedMatcher(const icu::RegexPattern& pattern,
                                                  const Checks& checks) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(status));
    if (U_FAILURE(status) || !matcher) return nullptr;
    matcher->setMatchCallback(&Checks::onSteps, &checks, status);
    matcher->setFindProgressCallback(&Checks::onPosition, &checks, status);
    if (U_FAILURE(status)) return nullptr;
    return matcher;
}

// The subject a pattern searches: all of it, or its start for a pattern with back-references
// (never splitting a surrogate pair).
icu::UnicodeString subject(std::string_view text, bool hasBackReferences) {
    icu::UnicodeString input = unicode(text);
    if (hasBackReferences && input.length() > RegularExpression::kBackReferenceSubject) {
        int32_t end = RegularExpression::kBackReferenceSubject;
        if (U16_IS_LEAD(input.charAt(end - 1))) --end;
        input.truncate(end);
    }
    return input;
}

std::string_view sentence(UErrorCode status) {
    switch (status) {
        case U_REGEX_RULE_SYNTAX: return "Syntax error";
        case U_REGEX_BAD_ESCAPE_SEQUENCE: return "Unrecognized backslash escape sequence";
        case U_REGEX_PROPERTY_SYNTAX: return "Incorrect Unicode property";
        case U_REGEX_UNIMPLEMENTED: return "Unsupported feature";
        case U_REGEX_NUMBER_TOO_BIG: return "Number too large";
        case U_REGEX_BAD_INTERVAL: return "Incorrect {min,max} interval";
        case U_REGEX_MAX_LT_MIN: return "In {min,max}, max is less than min";
        case U_REGEX_INVALID_BACK_REF: return "Back-reference to a group that does not exist";
        case U_REGEX_INVALID_FLAG: return "Invalid match mode flag";
        case U_REGEX_LOOK_BEHIND_LIMIT: return "Look-behind must have a bounded maximum length";
        case U_REGEX_SET_CONTAINS_STRING: return "A character set cannot contain strings";
        case U_REGEX_MISSING_CLOSE_BRACKET: return "Missing closing bracket";
        case U_REGEX_INVALID_RANGE: return "In a character range [x-y], x is greater than y";
        case U_REGEX_PATTERN_TOO_BIG: return "Pattern too large or too complex";
        case U_REGEX_INVALID_CAPTURE_GROUP_NAME: return "Invalid capture group name";
        default: return "Invalid regular expression";
    }
}

}  // namespace

RegularExpression::RegularExpression(std::unique_ptr<icu::RegexPattern> pattern,
                                     std::unique_ptr<icu::RegexPattern> flat,
                                     bool hasBackReferences, RequiredLiteral required)
    : pattern_(std::move(pattern)),
      flat_(std::move(flat)),
      hasBackReferences_(hasBackReferences),
      required_(std::move(required)) {}

RegularExpression::~RegularExpression() = default;

bool RegularExpression::isTooLong(std::string_view pattern) {
    // Code points, counted without decoding: every byte but a continuation byte starts one.
    if (pattern.size() <= static_cast<std::size_t>(kLongestPattern)) return false;
    std::size_t characters = 0;
    for (char c : pattern) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    return characters > static_cast<std::size_t>(kLongestPattern);
}

std::shared_ptr<const RegularExpression> RegularExpression::compile(std::string_view pattern,
                                                                    bool caseInsensitive) {
    if (isTooLong(pattern)) return nullptr;
    Compiled compiled = compilePattern(unicode(pattern), caseInsensitive);
    if (!compiled.pattern) return nullptr;
    std::unique_ptr<icu::RegexPattern> flat;
    if (const std::string flattened = flattenNestedRepeats(pattern); flattened != pattern) {
        flat = compilePattern(unicode(flattened), caseInsensitive).pattern;
    }
    return std::shared_ptr<const RegularExpression>(
        new RegularExpression(std::move(compiled.pattern), std::move(flat),
                              mentionsBackReference(pattern),
                              RequiredLiteral::of(pattern, caseInsensitive)));
}

std::optional<std::string> RegularExpression::compileError(std::string_view pattern,
                                                           bool caseInsensitive) {
    if (isTooLong(pattern)) {
        return fmt::format("The pattern is longer than {} characters.", kLongestPattern);
    }
    const icu::UnicodeString text = unicode(pattern);
    Compiled compiled = compilePattern(text, caseInsensitive);
    if (compiled.pattern) return std::nullopt;
    std::string said(sentence(compiled.status));
    if (compiled.status == U_REGEX_MISMATCHED_PAREN) {
        // ICU says the same for "(" and "a)": one more ")" mends only the first.
        Compiled closed = compilePattern(text + u')', caseInsensitive);
        bool missing = closed.pattern || (closed.status == U_REGEX_MISMATCHED_PAREN &&
                                          closed.parseError.offset == text.length() + 1);
        said = missing ? "Missing closing parenthesis" : "Unmatched closing parenthesis";
    }
    if (compiled.parseError.offset >= 0) {
        return fmt::format("{} at offset {}.", said, compiled.parseError.offset);
    }
    return said + ".";
}

struct RegularExpression::Searcher::State {
    const RegularExpression& expression;
    Checks checks;
    icu::UnicodeString input;
    // Made by the first search.
    std::unique_ptr<icu::RegexMatcher> matcher;
};

RegularExpression::Searcher::Searcher(const RegularExpression& expression)
    : state_(new State{expression, {}, {}, nullptr}) {}

RegularExpression::Searcher::~Searcher() = default;

RegularExpression::Outcome RegularExpression::Searcher::search(std::string_view text,
                                                               const SearchDeadline& deadline) {
    State& s = *state_;
    if (s.expression.required_.rulesOut(text)) return Outcome::noMatch;
    if (!s.matcher) s.matcher = boundedMatcher(s.expression.searched(), s.checks);
    if (!s.matcher) return Outcome::stopped;
    s.input = subject(text, s.expression.hasBackReferences_);
    s.matcher->reset(s.input);
    s.checks.start(deadline);
    UErrorCode status = U_ZERO_ERROR;
    bool found = s.matcher->find(status);
    if (U_FAILURE(status)) return Outcome::stopped;
    return found ? Outcome::match : Outcome::noMatch;
}

RegularExpression::Outcome RegularExpression::search(std::string_view text,
                                                     const SearchDeadline& deadline) const {
    return Searcher(*this).search(text, deadline);
}

bool RegularExpression::runsAway(const std::function<bool()>& abandoned) const {
    // A long title. A cubic search of it (".*.*=.*") takes seconds, a quadratic one
    // (".*report.*") some ten milliseconds: only the first is slow.
    constexpr std::size_t kRun = 1000;
    std::string alphabet = "a0 ./-_";
    // Letters and digits the pattern names, for repetitions of literal text like "(x+x+)+y".
    const std::string said = [&] {
        std::string out;
        searched().pattern().toUTF8String(out);
        return out;
    }();
    constexpr std::size_t kMostNamed = 8;
    std::size_t named = 0;
    for (char c : said) {
        if (!(text::isAsciiLetter(c) || text::isAsciiDigit(c)) || alphabet.find(c) != std::string::npos) continue;
        alphabet.push_back(c);
        if (++named == kMostNamed) break;
    }
    Searcher searcher(*this);
    for (char c : alphabet) {
        if (abandoned && abandoned()) return false;
        // A control character at the end fails every pattern that must end in what the run
        // is made of, after it tried every way of splitting the run.
        const std::string subject = required_.text() + std::string(kRun, c) + "\x01";
        const SearchDeadline deadline(SearchBudget::ofSteps(kSearchSteps));
        if (searcher.search(subject, deadline) == Outcome::stopped) return true;
    }
    return false;
}

std::optional<std::string> RegularExpression::capture(std::string_view text, int group) const {
    if (required_.rulesOut(text)) return std::nullopt;
    const icu::UnicodeString input = subject(text, hasBackReferences_);
    const SearchDeadline deadline(SearchBudget::of(kSearchBudget));
    Checks checks;
    checks.start(deadline);
    auto matcher = boundedMatcher(*pattern_, checks);
    if (!matcher) return std::nullopt;
    matcher->reset(input);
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
