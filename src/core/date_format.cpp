#include "core/date_format.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/recent_cache.h"

namespace kelto::DateFormat {
namespace {

// The locale's pattern for a skeleton; building a pattern generator costs a quarter of a
// millisecond, so each pattern is looked up once.
std::optional<icu::UnicodeString> pattern(const std::string& locale, std::string_view skeleton) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, icu::UnicodeString> cache;
    auto key = std::pair(locale, std::string(skeleton));
    std::lock_guard lock(mutex);
    if (auto found = cache.find(key); found != cache.end()) return found->second;

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale(locale.c_str()), status));
    if (U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString best =
        generator->getBestPattern(icu::UnicodeString::fromUTF8(key.second), status);
    if (U_FAILURE(status)) return std::nullopt;
    cache.emplace(std::move(key), best);
    return best;
}

enum class Style { skeleton, shortTime };

// A formatter with what it was made from. Only the calendar's locale and zone go into one (the
// calendar's other settings follow from them), so those and the skeleton are its key.
struct KeptFormat {
    Style style;
    std::string skeleton;
    std::string locale;
    std::unique_ptr<icu::DateFormat> format;
};

std::unique_ptr<icu::DateFormat> makeFormat(Style style, std::string_view skeleton,
                                            const std::string& locale) {
    if (style == Style::shortTime) {
        return std::unique_ptr<icu::DateFormat>(icu::DateFormat::createTimeInstance(
            icu::DateFormat::kShort, icu::Locale(locale.c_str())));
    }
    const auto best = pattern(locale, skeleton);
    if (!best) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    auto format =
        std::make_unique<icu::SimpleDateFormat>(*best, icu::Locale(locale.c_str()), status);
    if (U_FAILURE(status)) return nullptr;
    return format;
}

// Creating a formatter costs tens of microseconds and a screen formats hundreds of dates, so
// each thread keeps the formatters it made; one is not shared between threads, as formatting
// changes its calendar. The calendar is read at each call, so a new zone or locale gets a
// formatter of its own.
icu::DateFormat* keptFormat(Style style, std::string_view skeleton, const Calendar& calendar) {
    // The program's skeletons and the short time, in a locale and zone or two.
    constexpr std::size_t kKept = 32;
    thread_local RecentCache<KeptFormat> cache(kKept);
    const std::string locale = calendar.locale();
    const icu::TimeZone& zone = calendar.timeZone();
    KeptFormat* kept = cache.find(
        [&](const KeptFormat& k) {
            return k.style == style && k.skeleton == skeleton && k.locale == locale &&
                   k.format->getTimeZone() == zone;
        },
        [&]() -> std::optional<KeptFormat> {
            std::unique_ptr<icu::DateFormat> format = makeFormat(style, skeleton, locale);
            if (!format) return std::nullopt;
            format->adoptCalendar(calendar.makeIcuCalendar().release());
            return KeptFormat{style, std::string(skeleton), locale, std::move(format)};
        });
    return kept ? kept->format.get() : nullptr;
}

std::string format(Date date, Style style, std::string_view skeleton, const Calendar& calendar) {
    const double seconds = secondsSince1970(date);
    if (!std::isfinite(seconds)) return {};
    icu::DateFormat* format = keptFormat(style, skeleton, calendar);
    if (!format) return {};
    icu::UnicodeString text;
    format->format(seconds * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string skeleton(Date date, std::string_view skeleton, const Calendar& calendar) {
    return format(date, Style::skeleton, skeleton, calendar);
}

std::string pattern(std::string_view skeleton, const Calendar& calendar) {
    const auto best = pattern(calendar.locale(), skeleton);
    std::string out;
    if (best) best->toUTF8String(out);
    return out;
}

std::string shortTime(Date date, const Calendar& calendar) {
    return format(date, Style::shortTime, {}, calendar);
}

}  // namespace kelto::DateFormat
