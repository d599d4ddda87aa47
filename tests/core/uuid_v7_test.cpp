#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "core/uuid_v7.h"

namespace kelto {
namespace {

bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

TEST(UUIDv7, LayoutFromGivenMillisAndRandomBytes) {
    int calls = 0;
    UUID u = UUIDv7::generate(0x0123456789ABull, [&] { return 0xF0 + calls++; });
    EXPECT_EQ(calls, 16);
    const UUID expected = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0x76, 0xF7,
                           0xB8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
    EXPECT_EQ(u, expected);
    EXPECT_EQ(UUIDv7::text(u), "01234567-89ab-76f7-b8f9-fafbfcfdfeff");

    // Bits above bit 47 are dropped.
    UUID high = UUIDv7::generate((1ull << 48) | 5, [] { return 0; });
    EXPECT_EQ(UUIDv7::text(high), "00000000-0005-7000-8000-000000000000");
}

TEST(UUIDv7, KeltoIdsCarryTimeVersionAndVariant) {
    std::set<std::string> seen;
    std::uint64_t randomOr = 0;
    std::uint64_t randomAnd = ~0ull;
    for (int i = 0; i < 5000; ++i) {
        std::string id = KeltoID::make(dateFromSecondsSince1970(1700000000.0));
        ASSERT_EQ(id.size(), 36u) << id;
        for (size_t k = 0; k < id.size(); ++k) {
            bool dash = k == 8 || k == 13 || k == 18 || k == 23;
            ASSERT_TRUE(dash ? id[k] == '-' : isLowerHex(id[k])) << id;
        }
        ASSERT_EQ(id.substr(0, 15), "018bcfe5-6800-7") << id;
        ASSERT_NE(std::string_view("89ab").find(id[19]), std::string_view::npos) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
        // The last 64 bits: every random bit must change over many ids.
        std::uint64_t tail = std::stoull(id.substr(24), nullptr, 16);
        randomOr |= tail;
        randomAnd &= tail;
    }
    EXPECT_EQ(randomOr, 0xFFFFFFFFFFFFull);
    EXPECT_EQ(randomAnd, 0u);
}

TEST(UUIDv7, DatesOutsideTheClockGiveTimeZero) {
    for (double s : {-1.0, -1e300, -0.0005, std::nan(""), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 1e300}) {
        EXPECT_EQ(KeltoID::make(dateFromSecondsSince1970(s)).substr(0, 15), "00000000-0000-7") << s;
    }
}

TEST(UUIDv7, TimestampIsTheMillisecond) {
    Date d = dateFromSecondsSince1970(1700000000.1239);
    UUID u = UUIDv7::generate(d);
    EXPECT_EQ(UUIDv7::timestamp(u), dateFromSecondsSince1970(1700000000123.0 / 1000.0));
    EXPECT_EQ(UUIDv7::timestamp(UUIDv7::generate(dateFromSecondsSince1970(-5))),
              dateFromSecondsSince1970(0));

    UUID v4 = u;
    v4[6] = static_cast<std::uint8_t>((v4[6] & 0x0F) | 0x40);
    EXPECT_EQ(UUIDv7::timestamp(v4), std::nullopt);
    // The variant bits are not examined.
    UUID otherVariant = u;
    otherVariant[8] = 0x00;
    EXPECT_TRUE(UUIDv7::timestamp(otherVariant));
}

TEST(UUIDv7, LaterMillisecondsSortAfter) {
    std::string previous;
    for (double s : {0.0, 0.001, 1.0, 1700000000.0, 1700000000.001, 253402300799.0}) {
        std::string id = KeltoID::make(dateFromSecondsSince1970(s));
        EXPECT_LT(previous, id) << s;
        previous = id;
    }
}

}  // namespace
}  // namespace kelto
