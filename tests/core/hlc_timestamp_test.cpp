/*
 * Tests HLCTimestamp's text form, its order and its hash. The text is twelve hex digits of wall
 * milliseconds, a dash, four hex digits of counter, a dash and the node id. parse rejects wrong
 * widths, non-hex digits and a 0x prefix. description writes lowercase and widens past twelve
 * digits, and decode throws a DecodingError that quotes the text. Order goes by wall time, then
 * counter, then node id, and it agrees with text order for wall times below 2^48.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

#include "core/hlc_timestamp.h"
#include "core/record_coding.h"

namespace kelto {
namespace {

TEST(HLCTimestamp, ParsesTheTextForm) {
    struct Case {
        const char* text;
        // nullopt marks text that parse must reject. The text is split at the first two dashes, so
        // everything after the second, dashes included, becomes the node id: 0001-- gives node
        // "-".
        std::optional<HLCTimestamp> stamp;
    } cases[] = {
        {"000000000000-0000-", HLCTimestamp::zero()},
        {"018bcfe56800-0001-x", HLCTimestamp{1700000000000, 1, "x"}},
        {"018BCFE56800-00FF-x", HLCTimestamp{1700000000000, 255, "x"}},
        {"018bcfe56800-0001-a-b", HLCTimestamp{1700000000000, 1, "a-b"}},
        {"018bcfe56800-0001-", HLCTimestamp{1700000000000, 1, ""}},
        {"ffffffffffff-ffff-n", HLCTimestamp{0xFFFFFFFFFFFF, 0xFFFF, "n"}},
        {"+18bcfe56800-+001-x", HLCTimestamp{1700000000000, 1, "x"}},
        {"018bcfe56800-0001--", HLCTimestamp{1700000000000, 1, "-"}},
        {"018bcfe56800-0001", std::nullopt},
        {"018bcfe56800", std::nullopt},
        {"", std::nullopt},
        {"--", std::nullopt},
        {"18bcfe56800-0001-x", std::nullopt},
        {"0018bcfe56800-0001-x", std::nullopt},
        {"018bcfe56800-001-x", std::nullopt},
        {"018bcfe56800-00001-x", std::nullopt},
        {"018bcfe5680g-0001-x", std::nullopt},
        {"018bcfe56800-000g-x", std::nullopt},
        {"+++++++++++-0001-x", std::nullopt},
        {"++8bcfe56800-0001-x", std::nullopt},
        {"+00000000000-+-x", std::nullopt},
        {"018bcfe56800-+-01-x", std::nullopt},
        {" 18bcfe56800-0001-x", std::nullopt},
        {"0x8bcfe56800-0001-x", std::nullopt},
        {"018bcfe56800-0x01-x", std::nullopt},
        {"-018bcfe56800-0001-x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(HLCTimestamp::parse(c.text), c.stamp) << c.text;
}

TEST(HLCTimestamp, Description) {
    struct Case {
        HLCTimestamp stamp;
        const char* text;
    } cases[] = {
        {HLCTimestamp::zero(), "000000000000-0000-"},
        {{1700000000000, 1, "x"}, "018bcfe56800-0001-x"},
        {{1700000000000, 255, "x"}, "018bcfe56800-00ff-x"},
        {{0xABCDEF, 0xBEEF, "dev-1"}, "000000abcdef-beef-dev-1"},
        {{0x1000000000000, 0, "n"}, "1000000000000-0000-n"},
        {{0x7FFFFFFFFFFFFFFF, 0, ""}, "7fffffffffffffff-0000-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.stamp.description(), c.text);
        // A wall time of 2^48 or more needs over twelve hex digits, which is wider than parse
        // accepts, so for those only description is checked.
        if (c.stamp.wallMillis < (1LL << 48)) {
            EXPECT_EQ(HLCTimestamp::parse(c.text), c.stamp);
        }
    }
}

TEST(HLCTimestamp, DecodeThrowsWithTheText) {
    // On good text decode returns the same stamp as parse; on bad text it throws instead of
    // returning nullopt.
    EXPECT_EQ(HLCTimestamp::decode("018bcfe56800-0001-x"), (HLCTimestamp{1700000000000, 1, "x"}));
    try {
        HLCTimestamp::decode("nope");
        FAIL();
    } catch (const coding::DecodingError& e) {
        // The message is a fixed prefix followed by the rejected text.
        EXPECT_STREQ(e.what(), "Invalid HLC timestamp: nope");
    }
}

TEST(HLCTimestamp, OrderAgreesWithTextOrder) {
    // Ascending; each stamp is less than the next.
    const std::vector<HLCTimestamp> ascending = {
        {0, 0, ""},
        {0, 0, "a"},
        {5, 1, "a"},
        {5, 1, "a-b"},
        {5, 1, "b"},
        {5, 2, "a"},
        {5, 0xFFFF, ""},
        {6, 0, ""},
        {0xFFF, 0, "z"},
        {0x1000, 0, ""},
        {(1LL << 48) - 1, 0xFFFF, "ffff"},
    };
    for (size_t i = 0; i < ascending.size(); ++i) {
        for (size_t k = 0; k < ascending.size(); ++k) {
            const auto& a = ascending[i];
            const auto& b = ascending[k];
            // Every pair is compared both as stamps and as descriptions, so sorting the text gives
            // the same order as sorting the stamps.
            EXPECT_EQ(a < b, i < k) << a.description() << " " << b.description();
            EXPECT_EQ(a == b, i == k);
            EXPECT_EQ(a.description() < b.description(), i < k)
                << a.description() << " " << b.description();
        }
    }
    // The counter outweighs any node id; wall time is signed.
    EXPECT_GT((HLCTimestamp{5, 2, "a"}), (HLCTimestamp{5, 1, "b"}));
    EXPECT_LT((HLCTimestamp{-1, 9, "z"}), (HLCTimestamp{0, 0, ""}));
    EXPECT_LT((HLCTimestamp{5, 1, "a"}), (HLCTimestamp{5, 1, "\xC3\xA9"}));
}

TEST(HLCTimestamp, HashFollowsEquality) {
    // Two of the four literals are equal, so the set keeps three; stamps that swap wall time and
    // counter, or differ only in node id, stay apart.
    std::unordered_set<HLCTimestamp> set = {{1, 2, "a"}, {1, 2, "a"}, {2, 1, "a"}, {1, 2, "b"}};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.contains(HLCTimestamp{2, 1, "a"}));
}

}  // namespace
}  // namespace kelto
