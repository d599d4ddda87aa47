/*
 * Checks flattenNestedRepeats, which turns a repeated group holding only one repeated character,
 * set or dot into that single repeat, such as "(.+)+x" into ".+x", and leaves every other pattern
 * as written. The first test pins exact outputs, including forms that must stay: lazy or
 * possessive quantifiers, counts, alternation, named or referenced groups, lookarounds, sets,
 * quoted text, extended mode and comments. The second compiles each pattern and its flattening
 * with ICU and requires both to find a match in the same subjects, with and without
 * case-insensitive matching.
 */
#include "core/nested_repeats.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>

#include <memory>
#include <string>

namespace kelto {
namespace {

TEST(NestedRepeats, FlattensAGroupOfOneRepeatedCharacter) {
    struct Case {
        const char* pattern;
        const char* flat;
    };
    // The quantifiers combine: "(a+)*b" becomes "a*b" because the outer star lets the whole run be
    // empty.
    const Case cases[] = {
        {"(.+)+x", ".+x"},
        {"(?:\\w*)+", "\\w*"},
        {"(a+)*b", "a*b"},
        {"([a-z)]*)*$", "[a-z)]*$"},
        {"((.+)+)+x", ".+x"},
        {"(\\p{L}+)+ \\d", "\\p{L}+ \\d"},
        {"(\u00E9+)+", "\u00E9+"},
        {"\\((.+)+\\)", "\\(.+\\)"},
        {"(?i)(.+)+x", "(?i).+x"},
        // Left as they stand.
        {"(.+?)+x", "(.+?)+x"},
        {"(.+)+?x", "(.+)+?x"},
        {"(.++)+x", "(.++)+x"},
        {"(.+)++x", "(.+)++x"},
        {"(.+){2,}x", "(.+){2,}x"},
        {"(ab+)+", "(ab+)+"},
        {"(a|b+)+", "(a|b+)+"},
        {"(?<n>.+)+x", "(?<n>.+)+x"},
        {"(?=.+)+x", "(?=.+)+x"},
        {"[(.+)+]x", "[(.+)+]x"},
        {"(.+)+\\1", "(.+)+\\1"},
        {"(.+)+\\k<n>", "(.+)+\\k<n>"},
        {"\\Q(.+)+\\E", "\\Q(.+)+\\E"},
        {"(?x)(.+)+ x", "(?x)(.+)+ x"},
        {"(?#(.+)+)x", "(?#(.+)+)x"},
        {"(\\p{L+)+", "(\\p{L+)+"},
        // "\\c" takes the character after it, "]", "[" and "\\" too: these are one set each.
        {"[\\c](a+)+]", "[\\c](a+)+]"},
        {"x(?:[\\c\\\\[a]]*)*y", "x(?:[\\c\\\\[a]]*)*y"},
        {"\\c\\(a+)+x", "\\c\\a+x"},
    };
    for (const auto& c : cases) EXPECT_EQ(flattenNestedRepeats(c.pattern), c.flat) << c.pattern;
}

// A flattened pattern finds a match in exactly the texts the pattern does, whatever the case.
TEST(NestedRepeats, FindsWhatThePatternFinds) {
    const char* patterns[] = {"(.+)+x",   "^(a+)+$",      "(a*)*b",      "(?:[ab]+)*c$",
                              "^(\\d+)+-", "x(\\s*)+y",   "(?i)^(k+)+$", "^((a+)+)+b+$",
                              "(?>(a+)+)b", "(?=(a+)+c)a"};
    // The subjects include the empty string, newlines (which "." does not match) and the Kelvin
    // sign, which ICU folds to "k" when case is ignored.
    const char* subjects[] = {"",   "x",   "ax",  "aax", "a",    "aaa",  "aab", "b",
                              "abc", "ba", "12-", "-",   "x  y", "xy",   "KK",  "\u212A",
                              "aaac", "c", "x\ny", "a\nx"};
    for (bool caseInsensitive : {false, true}) {
        for (const char* pattern : patterns) {
            const std::string flat = flattenNestedRepeats(pattern);
            // Each pattern here must change, or the comparison below would test nothing.
            ASSERT_NE(flat, pattern);
            auto compile = [&](const std::string& text) {
                UErrorCode status = U_ZERO_ERROR;
                UParseError parseError{};
                std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
                    icu::UnicodeString::fromUTF8(text),
                    caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
                // EXPECT rather than ASSERT, since ASSERT cannot be used in a lambda that returns
                // a value; the null check follows after both compiles.
                EXPECT_TRUE(U_SUCCESS(status)) << text;
                return compiled;
            };
            const auto original = compile(pattern);
            const auto flattened = compile(flat);
            ASSERT_TRUE(original && flattened);
            for (const char* subject : subjects) {
                auto finds = [&](const icu::RegexPattern& p) {
                    UErrorCode status = U_ZERO_ERROR;
                    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(subject);
                    std::unique_ptr<icu::RegexMatcher> matcher(p.matcher(input, status));
                    // find looks for a match anywhere in the subject, not across all of it.
                    const bool found = matcher->find(status);
                    EXPECT_TRUE(U_SUCCESS(status));
                    return found;
                };
                EXPECT_EQ(finds(*flattened), finds(*original))
                    << pattern << " on \"" << subject << "\" case-insensitive " << caseInsensitive;
            }
        }
    }
}

}  // namespace
}  // namespace kelto
