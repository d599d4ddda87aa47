#include "core/number_format.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <cmath>

namespace kelto::NumberFormat {
namespace {

std::string format(const icu::number::LocalizedNumberFormatter& formatter, double value) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    if (U_FAILURE(status)) return {};
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string percent(double fraction, const std::string& locale, int maximumFractionDigits) {
    if (!std::isfinite(fraction)) return {};
    const auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale(locale.c_str()))
                               .unit(icu::NoUnit::percent())
                               .scale(icu::number::Scale::powerOfTen(2))
                               .precision(icu::number::Precision::minMaxFraction(
                                   0, std::clamp(maximumFractionDigits, 0, 6)))
                               .roundingMode(UNUM_ROUND_HALFEVEN);
    return format(formatter, fraction);
}

std::string decimal(double value, const std::string& locale, int maximumFractionDigits) {
    if (!std::isfinite(value)) return {};
    const auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale(locale.c_str()))
                               .precision(icu::number::Precision::minMaxFraction(
                                   0, std::clamp(maximumFractionDigits, 0, 6)))
                               .roundingMode(UNUM_ROUND_HALFEVEN);
    return format(formatter, value);
}

std::string grouped(std::int64_t value, const std::string& locale) {
    const auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale(locale.c_str()))
                               .grouping(UNUM_GROUPING_AUTO);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text =
        formatter.formatInt(static_cast<int64_t>(value), status).toString(status);
    if (U_FAILURE(status)) return {};
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace kelto::NumberFormat
