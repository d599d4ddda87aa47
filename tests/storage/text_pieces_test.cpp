/*
 * Checks that a span returned by `TextPieces::append` still reads back its text after pieces are
 * joined. `join` returns the offset at which the joined text begins. Later appends go into the
 * last piece.
 */
#include <gtest/gtest.h>

#include "storage/text_pieces.h"

namespace kelto {
namespace {

TEST(TextPieces, TextsStayFoundAfterPiecesJoinAndMoreIsAppended) {
    TextPieces first;
    std::vector<std::pair<TextPieces::Span, std::string>> expected;
    // Records the span shifted by `base`, the offset its piece will start at after joining into
    // `first`.
    const auto add = [&](TextPieces& to, std::uint32_t base, const std::string& text) {
        const auto span = to.append(text);
        expected.push_back({{span.offset + base, span.size}, text});
    };
    EXPECT_EQ(first.text({0, 0}), "");
    add(first, 0, "alpha");
    add(first, 0, "");
    TextPieces second;
    TextPieces empty;
    TextPieces third;
    const std::uint32_t secondBase = 5;
    // "béta" takes 5 bytes in UTF-8, so the third piece starts at 5 + 5 = 10.
    add(second, secondBase, "béta");
    add(second, secondBase, "");
    const std::uint32_t thirdBase = secondBase + 5;
    add(third, thirdBase, "gamma");

    EXPECT_EQ(first.join(std::move(second)), secondBase);
    // The empty piece adds nothing, so it and the next piece both join at 10.
    EXPECT_EQ(first.join(std::move(empty)), thirdBase);
    EXPECT_EQ(first.join(std::move(third)), thirdBase);
    EXPECT_EQ(second.size(), 0u);
    add(first, 0, "delta");  // into the last piece
    // alpha, béta, gamma and delta take 5 bytes each: 20.
    EXPECT_EQ(first.size(), 20u);
    for (const auto& [span, text] : expected) {
        EXPECT_EQ(first.text(span), text) << span.offset;
    }
}

}  // namespace
}  // namespace kelto
