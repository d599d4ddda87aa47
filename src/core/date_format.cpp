#include "core/date_format.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <cmath>
#include <memory>

namespace kelto::DateFormat {

std::string skeleton(Date date, std::string_view skeleton, const Calendar& calendar) {
    const double seconds = secondsSince1970(date);
    if (!std::isfinite(seconds)) return {};
    const icu::Locale locale(calendar.locale().c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return {};
    icu::UnicodeString pattern =
        generator->getBestPattern(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                      skeleton.data(), static_cast<int32_t>(skeleton.size()))),
                                  status);
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return {};
    format.adoptCalendar(calendar.makeIcuCalendar().release());
    icu::UnicodeString text;
    format.format(seconds * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace kelto::DateFormat
