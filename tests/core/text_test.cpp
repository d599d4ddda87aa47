#include <gtest/gtest.h>

#include <cmath>

#include "core/date.h"
#include "core/text.h"

namespace kelto {
namespace {

TEST(Text, CaseInsensitiveEqualityFoldsAndComposes) {
    EXPECT_TRUE(text::equalsIgnoringCase("straße", "STRASSE"));
    EXPECT_TRUE(text::equalsIgnoringCase("CAFÉ", "cafe\u0301"));
    EXPECT_FALSE(text::equalsIgnoringCase("cafe", "café"));
    EXPECT_EQ(text::matchKey("CAFÉ"), text::matchKey("cafe\u0301"));
    // Never the Turkish locale rule: I folds to i.
    EXPECT_EQ(text::matchKey("I"), "i");
}

TEST(Text, MatchKeysOfMostlyPlainTextEqualTheFullFold) {
    const struct {
        const char* text;
        const char* key;
    } cases[] = {
        {"HTTPS://Example.COM/A?b=C", "https://example.com/a?b=c"},
        // Left as they are: a dash, CJK, an emoji with a joiner.
        {"Roadmap — Browser", "roadmap — browser"},
        {"日本 ABC", "日本 abc"},
        {"\U0001F469\u200D\U0001F4BB X", "\U0001F469\u200D\U0001F4BB x"},
        // Decomposed, folded to more letters, or folded outside ASCII.
        {"CAFÉ", "cafe\u0301"},
        {"Straße", "strasse"},
        {"ΣΟΦΊΑ", "σοφι\u0301α"},
        {"E\u0301X", "e\u0301x"},
        {"가", "\u1100\u1161"},
        // Broken UTF-8 is read as the replacement character.
        {"A\xFF", "a\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::matchKey(c.text), c.key);
        std::string appended = "kept ";
        text::appendMatchKey(appended, c.text);
        EXPECT_EQ(appended, std::string("kept ") + c.key);
    }
}

TEST(Text, TwoWhitespaceSets) {
    EXPECT_EQ(text::trimmingWhitespace(" \t a b \n"), "a b \n");
    EXPECT_EQ(text::trimmingWhitespaceAndNewlines("\u2028 a b \n\u0085"), "a b");
    EXPECT_EQ(text::trimmingWhitespaceAndNewlines("\u200Bx"), "\u200Bx");
    EXPECT_EQ(text::trimmingWhitespaceNewlinesAndControls("\u200B\x01 a\x7F b\u00AD\t"), "a\x7F b");
    EXPECT_TRUE(text::isBlank(" \n\t\u00A0"));
    EXPECT_FALSE(text::isBlank("\uFEFF"));
}

TEST(Text, LastPathComponent) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"/a/b/", "b"}, {"/", "/"}, {"~", "~"}, {"", ""}, {"a", "a"}, {"//", "/"},
                 {"/a/b.txt", "b.txt"}};
    for (auto c : cases) EXPECT_EQ(text::lastPathComponent(c.in), c.out) << c.in;
}

TEST(Text, InvalidUtf8IsReplaced) {
    EXPECT_EQ(text::validUtf8("a\xFF" "b"), "a\uFFFDb");
    EXPECT_EQ(text::validUtf8("ok é"), "ok é");
    EXPECT_TRUE(text::codePointLess("\uFFFF", "\U00010000"));
}

TEST(Date, TruncationRefusesUnrepresentableValues) {
    EXPECT_EQ(truncatedInt64(-1.9), -1);
    EXPECT_EQ(truncatedInt64(std::nan("")), std::nullopt);
    EXPECT_EQ(truncatedInt64(1e30), std::nullopt);
    EXPECT_EQ(truncatedInt64(9223372036854775808.0), std::nullopt);
    EXPECT_EQ(secondsSinceReferenceDate(dateFromSecondsSince1970(978307200.0)), 0.0);
}

}  // namespace
}  // namespace kelto
