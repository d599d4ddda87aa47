// Our searches rewrite patterns, rule titles out without the engine and cut long subjects: each
// answer is compared with ICU's own on the pattern as written, over the whole title.
#include "core/regular_expression.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kelto {
namespace {

using Outcome = RegularExpression::Outcome;

struct Generated {
    std::string pattern;
    // Whether a back-reference was written (not one in a comment or after "\c").
    bool backReference = false;
};

// Random patterns of every construct our readers must follow.
class PatternMaker {
public:
    explicit PatternMaker(std::uint32_t seed) : random_(seed) {}

    Generated next() {
        groups_ = 0;
        backReference_ = false;
        std::string pattern = pick({"", "", "", "", "(?x)", "(?i)", "^"}) + sequence(0);
        // What a match must be followed by, which a search cut short cannot see.
        pattern += pick({"", "", "", "(?!y)", "(?!\\w)", "(?=\\S)", "\\b", "\\B", "$", "\\Z"});
        return {pattern, backReference_};
    }

private:
    std::string pick(std::initializer_list<const char*> choices) {
        std::uniform_int_distribution<std::size_t> index(0, choices.size() - 1);
        return *(choices.begin() + static_cast<std::ptrdiff_t>(index(random_)));
    }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string character() {
        return pick({"a", "b", "x", "y", "1", " ", "\u00E9", "\u00DF", "\u212A", ".", "\\w",
                     "\\d", "\\s", "\\S", "[ab]", "[^a]", "[x\u00E9]", "[\\c]x]", "[\\c[y]]",
                     "[\\c\\\\[a]]", "[\\c]a+]", "\\c]", "\\c[", "\\c\\", "\\ca", "\\.", "\\[",
                     "\\]", "\\p{L}"});
    }

    std::string group(int depth) {
        switch (below(9)) {
            case 0:
            case 1: ++groups_; return "(" + sequence(depth + 1) + ")";
            case 2: return "(?:" + sequence(depth + 1) + ")";
            case 3: return "(?=" + sequence(depth + 1) + ")";
            case 4: return "(?!" + sequence(depth + 1) + ")";
            case 5: return "(?<=" + character() + ")";
            case 6: return "(?<!" + character() + ")";
            // A nested repeat of one character, which searches are rewritten for.
            case 7: ++groups_; return "(" + character() + pick({"+", "*"}) + ")";
            default: return "(?:" + character() + pick({"+", "*"}) + ")";
        }
    }

    std::string atom(int depth) {
        switch (below(depth < 3 ? 12 : 8)) {
            case 0:
            case 1:
            case 2: return character();
            case 3: return pick({"^", "$", "\\b", "\\B", "\\z", "\\Z", "\\A"});
            case 4:
                if (groups_ == 0) return character();
                backReference_ = true;
                return "\\1";
            case 5: return pick({"(?#\\1)", "(?#(a)\\1)"});
            case 6: return backReferenceInFreeSpacing();
            case 7: return character();
            default: return group(depth);
        }
    }

    // A "#" that comments to the line's end only where free spacing is on.
    std::string backReferenceInFreeSpacing() {
        if (below(2) == 0) return "(?x:a#\\1\n)";
        if (groups_ > 0) backReference_ = true;
        return groups_ > 0 ? "#\\1" : "#";
    }

    std::string sequence(int depth) {
        std::string out;
        const int pieces = 1 + below(4);
        for (int i = 0; i < pieces; ++i) {
            out += atom(depth);
            out += pick({"", "", "", "*", "+", "?", "{1,3}", "*?", "+?", "++", "*+", "{2}"});
            if (below(8) == 0) out += "|";
        }
        return out;
    }

    std::mt19937 random_;
    int groups_ = 0;
    bool backReference_ = false;
};

// Titles short and long: a long one runs past where a search with back-references is cut, some
// with what they hold right across the cut.
class TitleMaker {
public:
    explicit TitleMaker(std::uint32_t seed) : random_(seed) {}

    std::string next() {
        std::string out = piece(below(12));
        switch (below(4)) {
            case 0:
            case 1: return out;
            case 2: {
                // Pieces across the cut, after filler of one unit a character.
                const auto before = static_cast<std::size_t>(
                    RegularExpression::kBackReferenceSubject - 1 - below(6));
                return std::string(before, "abxyq1 "[below(7)]) + out + piece(below(3));
            }
            default: {
                const std::string filler = pick();
                const int run = RegularExpression::kBackReferenceSubject - 16 + below(40);
                std::string repeated;
                for (int i = 0; i < run; ++i) repeated += filler;
                return below(2) == 0 ? repeated + out : out + repeated + piece(below(6));
            }
        }
    }

    // A few characters to follow something.
    std::string tail() { return piece(1 + below(3)); }

private:
    static constexpr std::array kPieces = {"a", "b", "x", "y", "q", "1", " ", "\u00E9", "\u00DF",
                                           "\u212A", "k", "S", "\x1d", "\x1b", "\x1c", "\x01",
                                           "[", "]", "(", "\\", "aa", "xx", "the "};
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    std::string pick() { return kPieces[static_cast<std::size_t>(below(kPieces.size()))]; }
    std::string piece(int length) {
        std::string out;
        for (int i = 0; i < length; ++i) out += pick();
        return out;
    }

    std::mt19937 random_;
};

icu::UnicodeString unicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

struct EngineAnswer {
    bool found = false;
    // Where the first match ends, in UTF-16 units.
    std::int32_t end = 0;
};

// ICU's answer on the pattern as written over the whole title; none when it takes more than
// `steps` of its steps.
std::optional<EngineAnswer> engineFinds(const icu::RegexPattern& pattern,
                                        const icu::UnicodeString& title, std::int32_t steps) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(title, status));
    matcher->setTimeLimit(steps, status);
    const bool found = matcher->find(status);
    if (U_FAILURE(status)) return std::nullopt;
    return EngineAnswer{found, found ? matcher->end(status) : 0};
}

// The title's start to where a match of it ends, moved so that the match ends right at the cut
// of a search with back-references, then `after`: what the search sees up to the cut matches,
// and what follows may undo it.
std::string acrossTheCut(const icu::UnicodeString& title, std::int32_t matchEnd,
                         const std::string& after) {
    std::string start;
    title.tempSubString(0, matchEnd).toUTF8String(start);
    return std::string(static_cast<std::size_t>(RegularExpression::kBackReferenceSubject - matchEnd),
                       '-') +
           start + after;
}

// Never a match ICU does not have, never a miss where ICU matches: undecided only where a
// pattern with back-references searches only the start of a long title.
TEST(RegularExpressionEngine, AnswersAsIcuOnThePatternAsWritten) {
    PatternMaker patterns(20261216);
    TitleMaker titles(1216);
    constexpr int kPatterns = 2500;
    constexpr std::int32_t kEngineSteps = 8;
    constexpr int kTitlesEach = 8;
    int compared = 0;
    for (int p = 0; p < kPatterns; ++p) {
        const Generated generated = patterns.next();
        std::array<std::string, kTitlesEach> someTitles;
        for (auto& title : someTitles) title = titles.next();
        for (bool caseInsensitive : {false, true}) {
            UParseError parseError{};
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::RegexPattern> written(icu::RegexPattern::compile(
                unicode(generated.pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0,
                parseError, status));
            const auto ours = RegularExpression::compile(generated.pattern, caseInsensitive);
            ASSERT_EQ(ours != nullptr, U_SUCCESS(status)) << generated.pattern;
            if (!ours) continue;
            RegularExpression::Searcher searcher(*ours);
            std::vector<std::string> tried(someTitles.begin(), someTitles.end());
            for (std::size_t i = 0; i < tried.size(); ++i) {
                const std::string title = tried[i];
                const icu::UnicodeString subject = unicode(title);
                // Titles the engine itself cannot settle quickly are left out: what a search
                // does on them is the budget's tests' job.
                const auto expected = engineFinds(*written, subject, kEngineSteps);
                if (!expected) continue;
                ++compared;
                if (generated.backReference && i < kTitlesEach && expected->found &&
                    expected->end < RegularExpression::kBackReferenceSubject) {
                    tried.push_back(acrossTheCut(subject, expected->end, titles.tail()));
                }
                const SearchDeadline deadline(
                    SearchBudget::ofSteps(RegularExpression::kSearchSteps));
                const Outcome answer = searcher.search(title, deadline);
                const bool cut = generated.backReference &&
                                 subject.length() > RegularExpression::kBackReferenceSubject;
                if (answer == Outcome::stopped && cut) continue;
                EXPECT_EQ(answer, expected->found ? Outcome::match : Outcome::noMatch)
                    << "pattern " << generated.pattern << " case-insensitive " << caseInsensitive
                    << " title (" << subject.length() << " units) " << title;
            }
        }
    }
    // Most patterns compile and most searches end within the engine's steps.
    EXPECT_GT(compared, kPatterns * kTitlesEach / 2);
}

}  // namespace
}  // namespace kelto
