#pragma once

#include <cstdint>
#include <string>

// Numbers as the locale writes them, through ICU (half-even rounding, the locale's signs and
// spaces: en_US "46%", de_DE "46 %").
namespace kelto::NumberFormat {

// A fraction as a percentage: 0.456 gives "46%" in en_US. Non-finite fractions give "".
std::string percent(double fraction, const std::string& locale, int maximumFractionDigits = 0);

// A decimal number with up to `maximumFractionDigits` fraction digits, half-even: 9.94 with one
// digit gives "9.9" in en_US and "9,9" in de_DE. Non-finite values give "".
std::string decimal(double value, const std::string& locale, int maximumFractionDigits);

// An integer with the locale's grouping: 1234567 gives "1,234,567" in en_US; the C locale
// (en_US_POSIX), which has none, groups as English does.
std::string grouped(std::int64_t value, const std::string& locale);

}  // namespace kelto::NumberFormat
