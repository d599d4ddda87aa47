#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/number_format.h"

namespace kelto {
namespace {

// One number through each style, locale and precision, asked in turns, so a formatter kept for
// one of them is never used for another.
TEST(NumberFormat, EachStyleLocaleAndPrecisionFormatsItsOwnWay) {
    struct Case {
        std::function<std::string()> format;
        const char* text;
    };
    const Case cases[] = {
        {[] { return NumberFormat::percent(0.456, "en_US"); }, "46%"},
        {[] { return NumberFormat::decimal(0.456, "en_US", 0); }, "0"},
        {[] { return NumberFormat::decimal(0.456, "en_US", 2); }, "0.46"},
        {[] { return NumberFormat::decimal(0.456, "de_DE", 2); }, "0,46"},
        {[] { return NumberFormat::percent(0.4567, "de_DE", 1); }, "45,7\u00A0%"},
        {[] { return NumberFormat::decimal(1234.5, "en_US", 9); }, "1,234.5"},
        {[] { return NumberFormat::grouped(1234567, "de_DE"); }, "1.234.567"},
        {[] { return NumberFormat::grouped(1234567, "en_US"); }, "1,234,567"},
        {[] { return NumberFormat::grouped(274691, "en_US_POSIX"); }, "274,691"},
        {[] { return NumberFormat::grouped(999, "en_US_POSIX"); }, "999"},
        {[] { return NumberFormat::grouped(1234, "es_ES"); }, "1234"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) EXPECT_EQ(c.format(), c.text);
    }
}

}  // namespace
}  // namespace kelto
