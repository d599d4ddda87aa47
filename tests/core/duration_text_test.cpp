/*
 * Checks DurationText::shortText. It gives whole seconds below a minute, whole minutes below an
 * hour, and above that hours with two-digit minutes, always truncating fractions. Negative, NaN,
 * infinite and huge inputs give 0s.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/duration_text.h"

namespace kelto {
namespace {

TEST(DurationText, ShortText) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // 9.2e18 lies just below the largest signed 64-bit value and still formats in full, while 1e30
    // lies beyond it and falls back to 0s.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {-5, "0s"},
        {-0.5, "0s"},
        {0, "0s"},
        {45, "45s"},
        {59, "59s"},
        {59.99, "59s"},
        {60, "1m"},
        {3599, "59m"},
        {3599.9, "59m"},
        {3600, "1h 00m"},
        {3660, "1h 01m"},
        {3900, "1h 05m"},
        {4500, "1h 15m"},
        {45000, "12h 30m"},
        {90061, "25h 01m"},
        {900000, "250h 00m"},
        {9.2e18, "2555555555555555h 33m"},
        {std::nan(""), "0s"},
        {kInf, "0s"},
        {-kInf, "0s"},
        {1e30, "0s"},
        {-1e30, "0s"},
    };
    for (auto c : cases) EXPECT_EQ(DurationText::shortText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace kelto
