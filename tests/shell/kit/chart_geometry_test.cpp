/*
 * Checks the pure chart arithmetic that needs no widget: axis tick lists for a maximum value,
 * donut slice angles for a list of values, and the clamped width of a share bar. Each test runs a
 * table of cases that includes zero, negative, NaN and infinite inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/kit/chart_geometry.h"

namespace kelto::kit {
namespace {

TEST(ChartGeometry, AxisTicksAreRoundAndReachTheMaximum) {
    struct Case {
        double max;
        std::vector<double> ticks;
    } cases[] = {
        {0, {0, 1}},
        {-3, {0, 1}},
        {std::numeric_limits<double>::quiet_NaN(), {0, 1}},
        {std::numeric_limits<double>::infinity(), {0, 1}},
        {2, {0, 0.5, 1, 1.5, 2}},
        {7, {0, 2, 4, 6, 8}},
        {119.9, {0, 50, 100, 150}},
        {1000, {0, 500, 1000}},
    };
    // Degenerate maxima fall back to the single step 0 to 1. Otherwise the ticks step by a round
    // size and the last tick reaches or passes the maximum, as 7 ends at 8 and 119.9 at 150.
    for (const auto& c : cases) EXPECT_EQ(axisTicks(c.max), c.ticks) << c.max;
}

TEST(ChartGeometry, DonutSlicesMakeAFullTurn) {
    struct Case {
        std::vector<double> values;
        std::vector<double> spans;
    } cases[] = {
        {{1, 1, 2}, {90, 90, 180}},
        {{5}, {360}},
        // Zero, negative and NaN values take no room; nothing at all gives no room to anyone.
        {{3, 0, -4, std::nan(""), 1}, {270, 0, 0, 0, 90}},
        {{0, 0}, {0, 0}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        const auto slices = donutSlices(c.values);
        ASSERT_EQ(slices.size(), c.spans.size());
        // Each slice must start where the previous one ended, so start is summed from the slices'
        // own spans after each span is checked.
        double start = 0;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            EXPECT_DOUBLE_EQ(slices[i].span, c.spans[i]);
            EXPECT_DOUBLE_EQ(slices[i].start, start);
            start += slices[i].span;
        }
    }
    // Many uneven values still close the circle.
    std::vector<double> many;
    for (int i = 1; i <= 500; ++i) many.push_back(1.0 / i);
    const auto slices = donutSlices(many);
    EXPECT_NEAR(slices.back().start + slices.back().span, 360, 1e-9);
}

TEST(ChartGeometry, ShareBarIsClampedWithAStub) {
    struct Case {
        double fraction;
        double width;
    } cases[] = {{0, 3}, {-1, 3}, {std::nan(""), 3}, {0.5, 50}, {1, 100}, {7, 100}, {0.01, 3}};
    // With a full width of 100, a fraction at or below zero, or NaN, still gets a 3-wide stub.
    // Fractions past 1 cap at 100, and 0.01, which would be 1 wide, rises to the stub.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(shareBarWidth(c.fraction, 100), c.width) << c.fraction;
}

}  // namespace
}  // namespace kelto::kit
