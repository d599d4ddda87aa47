#include "core/regular_expression.h"

#include <fmt/format.h>
#include <vector>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "core/nested_repeats.h"
#include "core/regex_set.h"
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

// Free spacing after a group's flags ("x-i" of "(?x-i)"), from `spaced` before them.
bool spacedAfterFlags(std::string_view flags, bool spaced) {
    const std::size_t minus = flags.find('-');
    if (flags.substr(0, minus).find('x') != std::string_view::npos) spaced = true;
    if (minus != std::string_view::npos && flags.substr(minus).find('x') != std::string_view::npos) {
        spaced = false;
    }
    return spaced;
}

// "\1" to "\9" and "\k<name>", read as ICU reads the pattern: not in quoted text, a comment
// ("(?#…)", or "#" to the line's end where free spacing is on), nor as the letter of "\c".
// Escapes inside sets count too: taking a pattern for one with back-references costs only
// answers on long subjects, never a wrong one.
bool mentionsBackReference(std::string_view p) {
    // Free spacing of each open group, and of the current one last.
    std::vector<bool> spacing{false};
    std::size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (c == '\\' && i + 1 < p.size()) {
            const char next = p[i + 1];
            if ((next >= '1' && next <= '9') || next == 'k') return true;
            if (next == 'Q') {
                const std::size_t quoteEnd = p.find("\\E", i + 2);
                if (quoteEnd == std::string_view::npos) return false;
                i = quoteEnd + 2;
                continue;
            }
            i = regexEscapeEnd(p, i);
        } else if (c == '[') {
            // A set holds no comment and no group; one this reading does not follow is read on
            // character by character.
            i = regexSetEnd(p, i).value_or(i + 1);
        } else if (p.substr(i, 3) == "(?#") {
            const std::size_t close = p.find(')', i);
            if (close == std::string_view::npos) return false;
            i = close + 1;
        } else if (c == '(') {
            // "(?x)" sets the rest of the group it stands in, "(?x:" a group of its own.
            const std::size_t flagsEnd = p.find_first_not_of("imswx-", i + 2);
            const bool flagged = p.substr(i, 2) == "(?" && flagsEnd != std::string_view::npos &&
                                 (p[flagsEnd] == ')' || p[flagsEnd] == ':');
            const bool spaced =
                flagged ? spacedAfterFlags(p.substr(i + 2, flagsEnd - i - 2), spacing.back())
                        : spacing.back();
            if (flagged && p[flagsEnd] == ')') {
                spacing.back() = spaced;
                i = flagsEnd + 1;
                continue;
            }
            spacing.push_back(spaced);
            ++i;
        } else if (c == ')') {
            if (spacing.size() > 1) spacing.pop_back();
            ++i;
        } else if (c == '#' && spacing.back()) {
            const std::size_t lineEnd = p.find_first_of("\n\r", i);
            if (lineEnd == std::string_view::npos) return false;
            i = lineEnd + 1;
        } else {
            ++i;
        }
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
    // The steps the search may take: the deadline's, or fewer (0: no bound of steps).
    std::int32_t mostSteps = 0;
    // The CPU time it may take: the deadline's, or less.
    std::chrono::nanoseconds mostWork = SearchBudget::kUntimed;
    mutable int positions = 0;

    void start(const SearchDeadline& d) {
        deadline = &d;
        mostSteps = d.budget().steps;
        mostWork = SearchBudget::kUntimed;
        positions = 0;
    }
    // As a pattern with back-references on `units` of subject: one step may compare the whole
    // subject many times over, so the steps and the time shrink as it grows, and the budget
    // plus the one step that overruns it stays what it is on a short title.
    void forBackReferences(int units) {
        const std::int32_t steps = RegularExpression::backReferenceSteps(units);
        mostSteps = mostSteps > 0 ? std::min(mostSteps, steps) : steps;
        const auto work = deadline->budget().work;
        if (work != SearchBudget::kUntimed) {
            mostWork = work * steps / RegularExpression::kSearchSteps;
        }
    }
    static UBool U_CALLCONV onSteps(const void* self, int32_t steps) {
        const auto* checks = static_cast<const Checks*>(self);
        return checks->deadline->spent(steps, checks->mostSteps, checks->mostWork) ==
               SearchDeadline::Spent::nothing;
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

// Searches `input` with a matcher that asks `checks`, started for this search. A pattern with
// back-references compares up to a whole group within one of the engine's steps, so it gets
// fewer steps the longer its subject, and of a very long subject it searches only the start:
// there a match is the whole subject's where the engine never looked at the cut (the end of the
// start is not taken for the subject's end), and anything else cannot be settled: `stopped`.
RegularExpression::Outcome searchIn(icu::RegexMatcher& matcher, const icu::UnicodeString& input,
                                    bool hasBackReferences, Checks& checks) {
    using Outcome = RegularExpression::Outcome;
    UErrorCode status = U_ZERO_ERROR;
    matcher.reset(input);
    const bool cut =
        hasBackReferences && input.length() > RegularExpression::kBackReferenceSubject;
    if (hasBackReferences) checks.forBackReferences(input.length());
    if (cut) {
        int32_t end = RegularExpression::kBackReferenceSubject;
        if (U16_IS_LEAD(input.charAt(end - 1))) --end;
        matcher.useAnchoringBounds(false);
        matcher.region(0, end, status);
    }
    const bool found = matcher.find(status);
    if (U_FAILURE(status)) return Outcome::stopped;
    if (cut && (!found || matcher.hitEnd())) return Outcome::stopped;
    return found ? Outcome::match : Outcome::noMatch;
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
    s.input = unicode(text);
    s.checks.start(deadline);
    return searchIn(*s.matcher, s.input, s.expression.hasBackReferences_, s.checks);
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
    // A pattern with back-references is tried on a title no longer than one it is given all
    // kSearchSteps on: its steps on longer titles shrink with them, and how it fares on a long
    // run of one character says nothing of ordinary long titles.
    std::size_t run = kRun;
    if (hasBackReferences_) {
        constexpr std::size_t kShortTitle = kBackReferenceWork / kSearchSteps;
        constexpr std::size_t kShortestRun = 32;
        const std::size_t around = required_.text().size() + 1;
        run = around + kShortestRun < kShortTitle ? kShortTitle - around : kShortestRun;
    }
    Searcher searcher(*this);
    for (char c : alphabet) {
        if (abandoned && abandoned()) return false;
        // A control character at the end fails every pattern that must end in what the run
        // is made of, after it tried every way of splitting the run.
        const std::string subject = required_.text() + std::string(run, c) + "\x01";
        const SearchDeadline deadline(SearchBudget::ofSteps(kSearchSteps));
        searcher.search(subject, deadline);
        if (deadline.spent() == SearchDeadline::Spent::steps) return true;
    }
    return false;
}

std::optional<std::string> RegularExpression::capture(std::string_view text, int group) const {
    if (required_.rulesOut(text)) return std::nullopt;
    const icu::UnicodeString input = unicode(text);
    const SearchDeadline deadline(SearchBudget::of(kSearchBudget));
    Checks checks;
    checks.start(deadline);
    auto matcher = boundedMatcher(*pattern_, checks);
    if (!matcher) return std::nullopt;
    if (searchIn(*matcher, input, hasBackReferences_, checks) != Outcome::match) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    if (matcher->start(group, status) < 0 || U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString captured = matcher->group(group, status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    captured.toUTF8String(out);
    return out;
}

}  // namespace kelto
