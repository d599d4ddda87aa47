#include "core/regular_expression.h"
#include "core/sanitizer_hand_over.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/starved_clock.h"

namespace kelto {
namespace {

using Outcome = RegularExpression::Outcome;
using namespace std::chrono_literals;
using testing::StarvedClock;

// Inputs on which ICU's own step limit let a single search run for seconds to minutes.
struct Runaway {
    const char* pattern;
    std::string subject;
};

const Runaway kRunaways[] = {
    {"(.*)\\1x", std::string(8 * 1024, 'a')},
    {"(a*)\\1*\\1*b", std::string(74 * 1024, 'a')},
    {"(.*)(.*)\\2\\1x", std::string(8 * 1024, 'a')},
    {"(x+x+)+y", std::string(8 * 1024, 'x')},
    {"(a|aa)+$", std::string(8 * 1024, 'a') + "!"},
    {"(a+)+$", std::string(10000, 'a') + "!"},
};

// Every search asks the clock often enough to be cut off: with no budget at all each of these
// stops instead of answering, and with the normal budget none of them (none matches) claims a
// match.
TEST(RegularExpression, RunawaySearchesAreCutOffByTheClock) {
    for (const auto& c : kRunaways) {
        for (bool caseInsensitive : {false, true}) {
            auto expression = RegularExpression::compile(c.pattern, caseInsensitive);
            ASSERT_TRUE(expression) << c.pattern;
            EXPECT_EQ(expression->search(c.subject, std::chrono::nanoseconds(0)), Outcome::stopped)
                << c.pattern << " case-insensitive " << caseInsensitive;
            EXPECT_NE(expression->search(c.subject), Outcome::match) << c.pattern;
            EXPECT_FALSE(expression->find(c.subject)) << c.pattern;
        }
    }
}

// Distinct words "w0 w1 …" to `units` characters.
std::string words(std::size_t units) {
    std::string out;
    for (int i = 0; out.size() < units; ++i) out += "w" + std::to_string(i) + " ";
    return out.substr(0, units);
}

TEST(RegularExpression, OrdinarySearchesAnswerWithinTheBudget) {
    struct Case {
        const char* pattern;
        std::string subject;
        Outcome expected;
    };
    const std::string longTitle = std::string(50000, 'z') + " ticket-42";
    std::string longPairs;
    for (int i = 0; i < 128; ++i) longPairs += "ab";
    longPairs += "cc";
    const Case cases[] = {
        {"ticket-\\d+$", longTitle, Outcome::match},
        {"ticket-\\d+x", longTitle, Outcome::noMatch},
        {"(ab)\\1", "xx abab", Outcome::match},
        {"(a+)+$", "aaaa", Outcome::match},
        // A pattern with back-references searches a title of up to kBackReferenceSubject units
        // whole, as the engine does.
        {"(x)\\1(?!y)", std::string(254, 'q') + "xxy", Outcome::noMatch},
        {"(.)\\1$", std::string(254, 'y') + "zzq", Outcome::noMatch},
        {"^(?!.*(\\w)\\1).*$", longPairs, Outcome::noMatch},
        {"\\b(\\w+)\\s+\\1\\b", std::string(265, 'z') + " the the", Outcome::match},
        {"\\b(\\w+)\\s+\\1\\b", words(2040) + " the the", Outcome::match},
        {"\\b(\\w+)\\s+\\1\\b", words(2040), Outcome::noMatch},
        {"(['\"]).*?\\1", words(1500) + " 'quoted' " + words(400), Outcome::match},
        {"(?<w>\\w+) \\k<w>", words(1000), Outcome::noMatch},
        {"(y+)\\1.*$", "yy" + std::string(2000, 'z'), Outcome::match},
        // Of a longer title it searches the start: what is found there, without looking at
        // where it was cut, is found, and nothing else is settled.
        {"(ab)\\1", std::string(RegularExpression::kBackReferenceSubject, 'x') + "abab",
         Outcome::stopped},
        {"(ab)\\1", "abab" + std::string(RegularExpression::kBackReferenceSubject, 'x'),
         Outcome::match},
        {"(x)\\1(?!y)", std::string(2046, 'q') + "xxy", Outcome::stopped},
        {"\\b(\\w+)\\s+\\1\\b", "the the " + words(3000), Outcome::match},
        // Not back-references: in quoted text, a comment, or the letter of "\\c".
        {"\\Q\\1\\E(ab)", std::string(RegularExpression::kBackReferenceSubject, 'x') + "\\1ab",
         Outcome::match},
        {"x(?#\\1)$", std::string(300, 'y') + "x", Outcome::match},
        {"(?x)(a) x $ # \\1", std::string(300, 'y') + "ax", Outcome::match},
        {"(a)\\c\\1$", std::string(300, 'y') + "a\x1c" "1", Outcome::match},
    };
    // ThreadSanitizer's instrumentation makes the search's own checks many times slower.
#ifdef KELTO_THREAD_SANITIZER
    constexpr auto budget = RegularExpression::kSearchBudget * 20;
#else
    constexpr auto budget = RegularExpression::kSearchBudget;
#endif
    for (const auto& c : cases) {
        auto expression = RegularExpression::compile(c.pattern, true);
        ASSERT_TRUE(expression) << c.pattern;
        EXPECT_EQ(expression->search(c.subject, budget), c.expected) << c.pattern;
    }
}

TEST(RegularExpression, CompileErrorsAreSentencesWithTheOffset) {
    struct Case {
        const char* pattern;
        const char* error;
    };
    const Case cases[] = {
        {"(", "Missing closing parenthesis at offset 1."},
        {"((a)", "Missing closing parenthesis at offset 4."},
        {"a)", "Unmatched closing parenthesis at offset 2."},
        {"\\1", "Back-reference to a group that does not exist at offset 2."},
        {"[a", "Missing closing bracket at offset 2."},
        {"[b-a]", "In a character range [x-y], x is greater than y at offset 4."},
        {"a{2,1}", "In {min,max}, max is less than min at offset 6."},
        {"*a", "Syntax error at offset 1."},
        {"\\p{Foo}", "Incorrect Unicode property at offset 7."},
        {"(?<=a*)b", "Look-behind must have a bounded maximum length at offset 7."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegularExpression::compileError(c.pattern, true), c.error) << c.pattern;
    }
    EXPECT_EQ(RegularExpression::compileError("a+(b|c)$", true), std::nullopt);
}

// Compiling is slow for long patterns (a millisecond a Unicode property set), so a pattern has at
// most 1000 characters, counted as characters, not bytes.
TEST(RegularExpression, PatternsLongerThanTheLimitDoNotCompile) {
    const int longest = RegularExpression::kLongestPattern;
    const std::string tooLong = std::string(longest, 'a') + "b";
    EXPECT_TRUE(RegularExpression::compile(std::string(longest, 'a'), true));
    EXPECT_FALSE(RegularExpression::isTooLong(std::string(longest, 'a')));
    EXPECT_TRUE(RegularExpression::isTooLong(tooLong));
    EXPECT_FALSE(RegularExpression::compile(tooLong, true));
    EXPECT_EQ(RegularExpression::compileError(tooLong, true),
              "The pattern is longer than 1000 characters.");
    std::string accented;
    for (int i = 0; i < longest; ++i) accented += "\u00E9";
    EXPECT_TRUE(RegularExpression::compile(accented, true));
    EXPECT_TRUE(RegularExpression::isTooLong(accented + "\u00E9"));
}

TEST(RegularExpression, RunawayPatternsAreFoundByHostileSubjects) {
    struct Case {
        const char* pattern;
        bool runsAway;
    };
    const Case cases[] = {
        {"(.|.)+x", true},
        {"(a|aa)+$", true},
        {"(x+x+)+y", true},        // a run of the letter the pattern names
        // Searched flattened (".+x", "\\d*[a-z]{2}$"): every split is no longer tried.
        {"(.+)+x", false},
        {"(\\d+)*[a-z]{2}$", false},
        {"(\\w+\\s?)+$", true},
        {"ticket-\\d+", false},
        {"^draft$", false},
        {".*report.*", false},
        {"(ab)\\1", false},
        // Back-references users write: ordinary long titles are theirs to decide.
        {"\\b(\\w+)\\s+\\1\\b", false},
        {"(\\w)\\1", false},
        {"(['\"]).*?\\1", false},
        {"^(\\w+).*\\1$", false},
        {"(?<w>\\w+) \\k<w>", false},
        {"(.|.)+(x)\\2", true},
    };
    for (const auto& c : cases) {
        auto expression = RegularExpression::compile(c.pattern, true);
        ASSERT_TRUE(expression) << c.pattern;
        EXPECT_EQ(expression->runsAway(), c.runsAway) << c.pattern;
    }
    // Given up when no longer wanted: no answer is a runaway.
    EXPECT_FALSE(RegularExpression::compile("(.|.)+x", true)->runsAway([] { return true; }));
}

// A back-reference compares a whole group within one of the engine's steps: the longer the
// title, the fewer steps a search of such a pattern is given, so that its whole work stays what
// a short title's costs; a title past the longest searched whole gets the fewest.
TEST(RegularExpression, APatternWithBackReferencesGetsFewerStepsOnALongerTitle) {
    for (const bool caseInsensitive : {false, true}) {
        const auto expression = RegularExpression::compile("(.*)(.*)(.*)\\3\\2\\1[xz]",
                                                          caseInsensitive);
        ASSERT_TRUE(expression);
        for (const int units : {256, 1024, 2048, 4096}) {
            SCOPED_TRACE(units);
            const SearchDeadline deadline(SearchBudget::ofSteps(RegularExpression::kSearchSteps));
            EXPECT_EQ(expression->search(std::string(static_cast<std::size_t>(units), 'a'), deadline),
                      Outcome::stopped);
            EXPECT_EQ(deadline.spent(), SearchDeadline::Spent::steps);
            EXPECT_EQ(deadline.steps(), RegularExpression::backReferenceSteps(units));
        }
    }
    EXPECT_EQ(RegularExpression::backReferenceSteps(100), RegularExpression::kSearchSteps);
    EXPECT_EQ(RegularExpression::backReferenceSteps(2048), 32);
    EXPECT_EQ(RegularExpression::backReferenceSteps(4096), 32);
}

// Time a thread spends waiting for a core is not the pattern's: on a loaded machine a quick
// search answers as on a quiet one.
TEST(RegularExpression, WaitingForACoreIsNotChargedToThePattern) {
    struct Case {
        const char* pattern;
        std::string subject;
    };
    const Case cases[] = {
        {"ticket-\\d+", "Ticket-12"},
        {"ticket-\\d+$", std::string(1000, 'z') + " ticket-42"},
        {".*report.*", "Monthly report draft"},
        {"(ab)\\1", "xx abab"},
    };
    for (const auto& c : cases) {
        auto expression = RegularExpression::compile(c.pattern, true);
        ASSERT_TRUE(expression) << c.pattern;
        // Every look at the clock finds another 20 ms gone to other threads.
        const StarvedClock clock({.waitedPerLook = 20ms});
        const SearchDeadline deadline(SearchBudget::of(RegularExpression::kSearchBudget), clock);
        EXPECT_EQ(expression->search(c.subject, deadline), Outcome::match) << c.pattern;
        RegularExpression::Searcher searcher(*expression);
        const SearchDeadline again(SearchBudget::of(RegularExpression::kSearchBudget), clock);
        EXPECT_EQ(searcher.search(c.subject, again), Outcome::match) << c.pattern;
    }
}

// A thread that gets no core at all for its search still gives up, by the wall clock, at a
// hundred times its budget.
TEST(RegularExpression, AStarvedSearchEndsByTheWallClock) {
    auto expression = RegularExpression::compile("(a+)+$", true);
    const std::string subject = std::string(10000, 'a') + "!";
    // Only looks at the clock pass time, 5 ms each.
    const StarvedClock clock({.share = 0, .waitedPerLook = 5ms, .working = false});
    const SearchDeadline deadline(SearchBudget::of(RegularExpression::kSearchBudget), clock);
    EXPECT_EQ(expression->search(subject, deadline), Outcome::stopped);
    EXPECT_EQ(clock.looks(), 1 + 3500 / 5) << "the deadline's start, then a look every 5 ms";
}

// A budget of the engine's steps ends a search by the engine's own count, the same wherever it
// runs: a title that takes more steps than it allows stops however much time the clocks allow,
// and one that takes fewer answers.
TEST(RegularExpression, AStepBudgetEndsASearchByTheEnginesOwnCount) {
    using Spent = SearchDeadline::Spent;
    auto expression = RegularExpression::compile("(.|.)+x", true);
    ASSERT_TRUE(expression);
    // With its one "x" first, its steps double with each character.
    const std::string quick = "xa ticket 1";
    const std::string costly = "xa ticket 12345678";
    struct Case {
        std::string title;
        std::int32_t steps;
        Outcome expected;
        Spent spent;
    };
    const Case cases[] = {
        {quick, 16, Outcome::noMatch, Spent::nothing},
        {"ax", 1, Outcome::match, Spent::nothing},
        {costly, 16, Outcome::stopped, Spent::steps},
        {costly, 0, Outcome::noMatch, Spent::nothing},
    };
    RegularExpression::Searcher searcher(*expression);
    for (const auto& c : cases) {
        SearchBudget budget = SearchBudget::of(10s);
        budget.steps = c.steps;
        const SearchDeadline deadline(budget);
        EXPECT_EQ(searcher.search(c.title, deadline), c.expected) << c.title << " " << c.steps;
        EXPECT_EQ(deadline.spent(), c.spent) << c.title << " " << c.steps;
    }
}

}  // namespace
}  // namespace kelto
