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
#include <vector>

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

}  // namespace

std::string skeleton(Date date, std::string_view skeleton, const Calendar& calendar) {
    const double seconds = secondsSince1970(date);
    if (!std::isfinite(seconds)) return {};
    const auto best = pattern(calendar.locale(), skeleton);
    if (!best) return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(*best, icu::Locale(calendar.locale().c_str()), status);
    if (U_FAILURE(status)) return {};
    format.adoptCalendar(calendar.makeIcuCalendar().release());
    icu::UnicodeString text;
    format.format(seconds * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace kelto::DateFormat

namespace kelto::DateFormat {

namespace {

// The short-time formatter of a locale and zone. Creating one costs tens of microseconds and a
// screen formats hundreds of times, so each thread keeps the formatters it made; a formatter is
// not shared between threads, as formatting changes its calendar.
icu::DateFormat* shortTimeFormat(const Calendar& calendar) {
    struct Entry {
        std::string locale;
        std::unique_ptr<icu::DateFormat> format;
    };
    thread_local std::vector<Entry> cache;
    const icu::TimeZone& zone = calendar.timeZone();
    for (auto& entry : cache) {
        if (entry.locale == calendar.locale() && entry.format->getTimeZone() == zone) {
            return entry.format.get();
        }
    }
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(
        icu::DateFormat::kShort, icu::Locale(calendar.locale().c_str())));
    if (!format) return nullptr;
    format->adoptCalendar(calendar.makeIcuCalendar().release());
    // A handful of locales and zones are in use at a time.
    constexpr std::size_t kKept = 8;
    if (cache.size() == kKept) cache.erase(cache.begin());
    cache.push_back({calendar.locale(), std::move(format)});
    return cache.back().format.get();
}

}  // namespace

std::string shortTime(Date date, const Calendar& calendar) {
    const double seconds = secondsSince1970(date);
    if (!std::isfinite(seconds)) return {};
    icu::DateFormat* format = shortTimeFormat(calendar);
    if (!format) return {};
    icu::UnicodeString text;
    format->format(seconds * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace kelto::DateFormat
