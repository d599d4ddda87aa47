/*
 * Checks currentErrorText inside a catch. A standard exception yields its what() text, even when
 * empty; anything else yields unknown error, as does errorText of a null pointer.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/error_text.h"

namespace kelto {
namespace {

TEST(ErrorTextTest, TextOfWhateverWasThrown) {
    auto caught = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return currentErrorText();
        }
    };
    EXPECT_EQ(caught(std::runtime_error("disk I/O error")), "disk I/O error");
    EXPECT_EQ(caught(std::out_of_range("")), "");
    EXPECT_EQ(caught(42), "unknown error");
    EXPECT_EQ(errorText(nullptr), "unknown error");
}

}  // namespace
}  // namespace kelto
