#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

#include "core/regular_expression_budget.h"
#include "core/required_literal.h"

U_NAMESPACE_BEGIN
class RegexMatcher;
class RegexPattern;
U_NAMESPACE_END

namespace kelto {

// An ICU regular expression, compiled once. Immutable, so one instance may be searched from
// any number of threads at once (each search uses its own matcher).
//
// Patterns and subjects come from users and from pages outside our control, and a search is on
// the recording path: every search ends within its budget, whatever the pattern and the text.
// ICU's own time limit counts backtracking steps, and a back-reference compares up to the whole
// subject within one step, so that limit does not hold: the search asks its deadline at every
// step check and at every new start position, and a pattern with back-references is given the
// fewer steps the longer its subject (kBackReferenceWork), which keeps its whole work what
// kSearchSteps cost on a short title. Budget plus one step stays under 50 ms of work.
class RegularExpression {
public:
    // The searching thread's CPU time a search may take (see SearchBudget for the wall clock).
    static constexpr std::chrono::milliseconds kSearchBudget{35};
    // The engine's steps a search may take, about kSearchBudget's work on a core of today. A
    // step is ten thousand backtracking moves, 0.1 to 0.5 ms of a core by pattern; counted in
    // steps, a search ends with the same answer on any machine, however loaded.
    static constexpr std::int32_t kSearchSteps = 256;
    // A pattern with back-references may take this many steps times the UTF-16 units of its
    // subject: kSearchSteps on a subject of 256 units or less, 32 on one of 2 048.
    static constexpr std::int32_t kBackReferenceWork = kSearchSteps * 256;
    // The longest subject (UTF-16 units) a pattern with back-references searches whole; of a
    // longer one it searches this much, where a match counts only if it needs nothing after it.
    static constexpr int kBackReferenceSubject = 2048;
    // The steps a pattern with back-references may take on `units` of subject.
    static constexpr std::int32_t backReferenceSteps(int units) {
        return kBackReferenceWork / std::max(std::min(units, kBackReferenceSubject), 256);
    }
    // The longest pattern compiled, in characters. Compiling costs up to about a millisecond a
    // character (a set with a Unicode property), and rules are compiled where segments are
    // saved; a longer pattern does not compile.
    static constexpr int kLongestPattern = 1000;

    enum class Outcome { match, noMatch, stopped };

    // Whether the pattern has more than `kLongestPattern` characters.
    static bool isTooLong(std::string_view pattern);
    // No value when the pattern does not compile.
    static std::shared_ptr<const RegularExpression> compile(std::string_view pattern,
                                                            bool caseInsensitive);
    // Why the pattern does not compile, as a sentence with the offset ICU gives; no value when
    // it compiles.
    static std::optional<std::string> compileError(std::string_view pattern, bool caseInsensitive);

    // Whether some subject made to be hard for backtracking (the text the pattern requires,
    // then a long run of one character, of a letter the pattern names, ending in a character
    // that fails the match) makes a search
    // run out of kSearchSteps. The same answer on any machine; takes up to a fraction of a
    // second: not for the GUI thread. `abandoned` is asked between subjects; once it says yes,
    // the answer is false.
    bool runsAway(const std::function<bool()>& abandoned = {}) const;

    // Whether the expression matches anywhere in the text; `stopped` when the search ran out
    // of time or memory. A text without what the pattern requires (`required`) is answered
    // without a search.
    Outcome search(std::string_view text, const SearchDeadline& deadline) const;
    Outcome search(std::string_view text, std::chrono::nanoseconds work = kSearchBudget) const {
        return search(text, SearchDeadline(SearchBudget::of(work)));
    }
    // Whether the expression matches anywhere in the text. A search that runs out of time or
    // memory counts as no match.
    bool find(std::string_view text) const { return search(text) == Outcome::match; }
    // The text of capture group `group` in the first match; none without a match, when the
    // group took no part in it, or when the search runs out of time or memory.
    std::optional<std::string> capture(std::string_view text, int group) const;

    // Searches with one expression from one thread, keeping the matcher from one search to the
    // next: for many subjects in a row, where making a matcher per search costs about as much
    // as a search of a short title. The expression must outlive it.
    class Searcher {
    public:
        explicit Searcher(const RegularExpression& expression);
        ~Searcher();
        Searcher(const Searcher&) = delete;
        Searcher& operator=(const Searcher&) = delete;

        // As `RegularExpression::search`.
        Outcome search(std::string_view text, const SearchDeadline& deadline);
        Outcome search(std::string_view text, std::chrono::nanoseconds work = kSearchBudget) {
            return search(text, SearchDeadline(SearchBudget::of(work)));
        }
        bool find(std::string_view text) { return search(text) == Outcome::match; }

    private:
        struct State;
        std::unique_ptr<State> state_;
    };

    const RequiredLiteral& required() const { return required_; }
    // Whether its searches are bounded as a pattern with back-references (backReferenceSteps).
    bool hasBackReferences() const { return hasBackReferences_; }

    ~RegularExpression();
    RegularExpression(const RegularExpression&) = delete;
    RegularExpression& operator=(const RegularExpression&) = delete;

private:
    RegularExpression(std::unique_ptr<icu::RegexPattern> pattern,
                      std::unique_ptr<icu::RegexPattern> flat, bool hasBackReferences,
                      RequiredLiteral required);
    const icu::RegexPattern& searched() const { return flat_ ? *flat_ : *pattern_; }

    std::unique_ptr<icu::RegexPattern> pattern_;
    // The pattern with nested repeats flattened, for yes/no searches; none when that is the
    // pattern itself.
    std::unique_ptr<icu::RegexPattern> flat_;
    bool hasBackReferences_;
    RequiredLiteral required_;
};

}  // namespace kelto
