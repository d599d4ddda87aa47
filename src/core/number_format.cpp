/*
 * Formats percentages, decimals and grouped integers for a locale through ICU number formatters.
 * Each public function first turns away non-finite doubles. It then asks keptFormatter for a
 * formatter that matches its style, locale and clamped fraction digits. On a miss, keptFormatter
 * builds one with makeFormatter and keeps it in a per-thread cache of sixteen. The formatted
 * number then passes through text, which converts ICU's UTF-16 result to UTF-8, or gives an empty
 * string when ICU reports a failure.
 */
#include "core/number_format.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/recent_cache.h"

namespace kelto::NumberFormat {
namespace {

// Picks the branch in makeFormatter, and is part of the cache key together with the locale and the
// digits.
enum class Style { percent, decimal, grouped };

constexpr const char* kPosixLocale = "en_US_POSIX";

// One cached formatter with the three values it was built from, which keptFormatter compares on
// each lookup.
struct KeptFormatter {
    Style style;
    std::string locale;
    int fractionDigits;
    icu::number::LocalizedNumberFormatter formatter;
};

icu::number::LocalizedNumberFormatter makeFormatter(Style style, const std::string& locale,
                                                    int fractionDigits) {
    const auto base = icu::number::NumberFormatter::withLocale(icu::Locale(locale.c_str()));
    // Between zero and the given maximum fraction digits, so trailing zeros are dropped: 0.5 with
    // two digits prints as "0.5", not "0.50".
    const auto precision = icu::number::Precision::minMaxFraction(0, fractionDigits);
    switch (style) {
    case Style::percent:
        // The power-of-ten scale multiplies by 100 before rounding, so 0.456 becomes 45.6 and,
        // with zero digits, rounds to 46.
        return base.unit(icu::NoUnit::percent())
            .scale(icu::number::Scale::powerOfTen(2))
            .precision(precision)
            .roundingMode(UNUM_ROUND_HALFEVEN);
    case Style::decimal:
        return base.precision(precision).roundingMode(UNUM_ROUND_HALFEVEN);
    case Style::grouped:
        // The C locale has no digit grouping of its own; its English texts group a count in
        // threes, as English does, so "274,691" is not read as one long run of digits.
        return base.grouping(locale == kPosixLocale ? UNUM_GROUPING_ON_ALIGNED
                                                    : UNUM_GROUPING_AUTO);
    }
    return base;
}

// A formatter is slow for its first uses and a screen formats hundreds of numbers, so each
// thread keeps the ones it made.
const icu::number::LocalizedNumberFormatter& keptFormatter(Style style, const std::string& locale,
                                                           int maximumFractionDigits) {
    constexpr std::size_t kKept = 16;
    thread_local RecentCache<KeptFormatter> cache(kKept);
    // Out-of-range requests are clamped before the lookup, so asking for 9 digits reuses the
    // formatter kept for 6.
    const int digits = std::clamp(maximumFractionDigits, 0, 6);
    // The make lambda always returns a value, so find never gives null here; callers must use the
    // reference at once, since a later miss erases or appends in the vector and moves its entries.
    return cache
        .find(
            [&](const KeptFormatter& k) {
                return k.style == style && k.fractionDigits == digits && k.locale == locale;
            },
            [&]() -> std::optional<KeptFormatter> {
                return KeptFormatter{style, locale, digits, makeFormatter(style, locale, digits)};
            })
        ->formatter;
}

// The caller passes the status its format call filled; if ICU failed there, or fails in toString,
// the empty string comes back.
std::string text(const icu::number::FormattedNumber& number, UErrorCode& status) {
    icu::UnicodeString text = number.toString(status);
    if (U_FAILURE(status)) return {};
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string percent(double fraction, const std::string& locale, int maximumFractionDigits) {
    if (!std::isfinite(fraction)) return {};
    UErrorCode status = U_ZERO_ERROR;
    return text(keptFormatter(Style::percent, locale, maximumFractionDigits)
                    .formatDouble(fraction, status),
                status);
}

std::string decimal(double value, const std::string& locale, int maximumFractionDigits) {
    if (!std::isfinite(value)) return {};
    UErrorCode status = U_ZERO_ERROR;
    return text(
        keptFormatter(Style::decimal, locale, maximumFractionDigits).formatDouble(value, status),
        status);
}

std::string grouped(std::int64_t value, const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    // Grouped integers always ask for zero fraction digits, so each locale keeps a single
    // formatter of this style.
    return text(keptFormatter(Style::grouped, locale, 0).formatInt(value, status), status);
}

}  // namespace kelto::NumberFormat
