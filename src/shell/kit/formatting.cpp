#include "shell/kit/formatting.h"

#include "core/date_format.h"
#include "core/duration_text.h"
#include "core/number_format.h"
#include "core/user_locale.h"
#include "shell/kit/qt_text.h"

namespace kelto::kit::format {

QString date(Date date, std::string_view skeleton, const Calendar& calendar) {
    return qtext(DateFormat::skeleton(date, skeleton, calendar));
}

QString shortTime(Date date, const Calendar& calendar) {
    return qtext(DateFormat::shortTime(date, calendar));
}

QString weekdayAndTime(Date date, const Calendar& calendar) {
    return format::date(date, "EEEjm", calendar);
}

QString percent(double fraction, const std::string& locale, int maximumFractionDigits) {
    return qtext(NumberFormat::percent(fraction, locale, maximumFractionDigits));
}

QString percent(double fraction, int maximumFractionDigits) {
    return percent(fraction, UserLocale::numbers(), maximumFractionDigits);
}

QString grouped(std::int64_t value, const std::string& locale) {
    return qtext(NumberFormat::grouped(value, locale));
}

QString grouped(std::int64_t value) { return grouped(value, UserLocale::numbers()); }

QString duration(double seconds) { return qtext(DurationText::shortText(seconds)); }

}  // namespace kelto::kit::format
