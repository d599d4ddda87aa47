/*
 * Tests that RequiredLiteral finds a text every match of a pattern must contain, and that
 * rejecting subjects without it never changes an answer. The first test checks the literal derived
 * from many pattern forms: folded when case-insensitive, and empty wherever a construct is not
 * followed. The second compiles each pattern with ICU in both case modes and requires that every
 * subject the literal rules out is also not found by ICU. The last test checks that a search
 * answers a ruled-out title before the engine runs.
 */
#include "core/required_literal.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/regular_expression.h"

namespace kelto {
namespace {

// An empty expectation means no literal is taken. Otherwise a construct that need not match breaks
// the literal into runs: "a.bc" gives "bc", because "." splits it into "a" and "bc", and "ab?c"
// gives "a", because the optional b ends the run.
TEST(RequiredLiteral, IsWhatEveryMatchContains) {
    struct Case {
        const char* pattern;
        const char* required;
    };
    const Case cases[] = {
        {"(.+)+x", "x"},
        {"foo(\\d+)+bar", "foo"},
        {"Kelto", "kelto"},
        {"^Draft$", "draft"},
        {"ab+c", "ab"},
        {"(?:Report)+ \\d{4}", "report "},
        {"(ab){2,}", "ab"},
        {"a+?b", "ab"},
        {"ab++c", "ab"},
        {"a\\.b\\\\", "a.b\\"},
        {"a.bc", "bc"},
        {"ab?c", "a"},
        {"a*bc{0,3}", "b"},
        {"[x]y", "y"},
        {"[[:alpha:]\\]x]yz", "yz"},
        {"\\bword\\s+\\d", "word"},
        {"(x|y)z", "z"},
        {"straße", "stra"},
        {"x*", ""},
        {"x|y", ""},
        {"(?i)abc", ""},
        {"(?x)a b", ""},
        {"(?=x)y", ""},
        {"(?<n>ab)", ""},
        {"(a)\\1", ""},
        {"\\Qab\\E", ""},
        {"\\p{L}+x", ""},
        {"\\x{41}b", ""},
        {"\\u0041b", ""},
        {"\\N{LATIN SMALL LETTER A}", ""},
        {"\\0101", ""},
        {"[]x]", ""},
        {"[\\c]x[\\c[y]]", ""},
        {"[\\c]kelto[\\c[ ]]", ""},
        {"\\c]kelto", "kelto"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RequiredLiteral::of(c.pattern, true).text(), c.required) << c.pattern;
    }
    // Without case folding the literal keeps the pattern's own case.
    EXPECT_EQ(RequiredLiteral::of("Kelto", false).text(), "Kelto");
}

// Never rules out a subject the engine matches, whatever its case and characters.
TEST(RequiredLiteral, RulesOutOnlyWhatCannotMatch) {
    const char* patterns[] = {"(.+)+x", "foo(\\d+)+bar", "kelto", "k", "s", "ss", "ff",
                              "ab+c", "a\\.b", "straße", "(?:Report)+ \\d{4}", "st",
                              "i", "j", "n", "fi"};
    const std::string subjects[] = {
        "", "x", "X", "ax", "ticket 12", "foo12bar", "FOO1BAR", "foo bar", "Kelto", "KELTO",
        "\u212A", "a\u212Aelto", "\u017F", "\u00DF", "ss", "STRASSE", "stra\u00DFe", "\uFB00",
        "\uFB06", "abbbc", "ABC", "a.b", "axb", "report 2024", "Report Report 2024",
        "\u0130", "\u0131", "\u1E9E", "\u01F0", "\u0149", "\uFB01", "Kelto \u2014 x"};
    // More than 100 rule-outs are required, so the soundness check cannot pass merely because the
    // literal rejects almost nothing.
    int ruledOut = 0;
    for (bool caseInsensitive : {true, false}) {
        for (const char* pattern : patterns) {
            const auto literal = RequiredLiteral::of(pattern, caseInsensitive);
            UErrorCode status = U_ZERO_ERROR;
            UParseError parseError{};
            std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
                icu::UnicodeString::fromUTF8(pattern),
                caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
            // A pattern ICU cannot compile would leave nothing to compare against, so every listed
            // pattern must compile.
            ASSERT_TRUE(U_SUCCESS(status)) << pattern;
            for (const std::string& subject : subjects) {
                // Only rejected subjects are checked. A subject the literal lets through may or
                // may not match, and that is the engine's to decide.
                if (!literal.rulesOut(subject)) continue;
                ++ruledOut;
                std::unique_ptr<icu::RegexMatcher> matcher(
                    compiled->matcher(icu::UnicodeString::fromUTF8(subject), status));
                // The same status carries over from matcher() into find(), so the success check
                // below covers both calls.
                EXPECT_FALSE(matcher->find(status)) << pattern << " " << subject;
                EXPECT_TRUE(U_SUCCESS(status));
            }
        }
    }
    EXPECT_GT(ruledOut, 100);
    // A title with other characters is ruled out by its folding: by what folds to the literal's
    // letters, not by the characters themselves.
    struct Folded {
        const char* pattern;
        const char* subject;
        bool ruledOut;
    };
    // Whether a title is ruled out goes by folding: "(.+)+s" keeps a title with U+017F, which
    // folds to s, but rules out one with U+212A, which folds to k.
    const Folded folded[] = {
        {"(.+)+k", "tic \u212A", false},
        {"(.+)+s", "tic \u017F", false},
        {"(.+)+s", "tic \u212A", true},
        {"(.|.)+forecast$", "Quarterly plan \u2014 Browser", true},
        {"(.|.)+forecast$", "FORECAST \u2014 Browser", false},
        {"strasse", "Stra\u00DFe \u2014 Mail", false},
    };
    for (const auto& c : folded) {
        EXPECT_EQ(RequiredLiteral::of(c.pattern, true).rulesOut(c.subject), c.ruledOut)
            << c.pattern << " " << c.subject;
    }
}

// A title without what the pattern requires is answered before the engine runs: not even a
// search with no time at all stops on it.
TEST(RequiredLiteral, AnswersASearchAtOnce) {
    const auto expression = RegularExpression::compile("(.+)+x", true);
    ASSERT_TRUE(expression);
    const std::string title(5000, 'a');
    // A zero budget that still yields noMatch shows the answer came before the engine ran.
    EXPECT_EQ(expression->search(title, std::chrono::nanoseconds(0)),
              RegularExpression::Outcome::noMatch);
    // Under case-insensitive matching the leading "X" supplies the required "x", so the engine
    // runs and the zero budget stops it.
    EXPECT_EQ(expression->search("X" + title, std::chrono::nanoseconds(0)),
              RegularExpression::Outcome::stopped);
    // A capture on the same ruled-out title likewise gives no result.
    EXPECT_EQ(expression->capture(title, 0), std::nullopt);
}

}  // namespace
}  // namespace kelto
