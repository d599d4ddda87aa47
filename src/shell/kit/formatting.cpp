/*
 * Thin wrappers turn the output of the core date, number and duration formatters into QString.
 * fieldFormat also translates an ICU date pattern into a Qt display format, letter run by letter
 * run.
 */
#include "shell/kit/formatting.h"

#include <algorithm>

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

QString timeOfDay(std::int64_t minute, const Calendar& calendar) {
    constexpr std::int64_t kDay = 1440;
    // Brought into 0–1439 even for negative input: -60 gives 1380, and 1500 gives 60.
    const std::int64_t m = ((minute % kDay) + kDay) % kDay;
    // On a day of its own at UTC, where no clock change can skip or repeat the time.
    return shortTime(dateFromSecondsSince1970(static_cast<double>(m * 60)),
                     Calendar::fixedOffset(0, calendar.locale()));
}

// The en dash is joined with no spaces around it.
QString timeRange(const QString& start, const QString& end) { return start + u'\u2013' + end; }

QString fieldFormat(std::string_view skeleton, const Calendar& calendar) {
    const QString text = qtext(DateFormat::pattern(skeleton, calendar));
    // ICU letters to Qt's; quoted and other text stays literal, letters Qt has no field for
    // are left out.
    QString format;
    // Tracks whether the scan is inside a single-quoted ICU section; the quote marks themselves
    // are dropped, and the quoted characters join literal.
    bool quoted = false;
    QString literal;
    // Gathered literal text is wrapped in single quotes once, just before the next field or at the
    // end, so Qt reads it as text and not as fields.
    const auto flushLiteral = [&] {
        if (literal.isEmpty()) return;
        format += QLatin1Char('\'') + literal + QLatin1Char('\'');
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        // Only ASCII letters are fields ("y年M月d日" in ja_JP).
        if (quoted || c.unicode() > 0x7F || !c.isLetter()) {
            literal += c;
            continue;
        }
        // A field is a run of one repeated letter; the run's length picks Qt's form, and i skips
        // to the run's last letter.
        qsizetype run = 1;
        while (i + run < text.size() && text[i + run] == c) ++run;
        i += run - 1;
        flushLiteral();
        const auto repeated = [&](char letter, qsizetype times) {
            return QString(times, QLatin1Char(letter));
        };
        // Example, "MMM d, y": MMM stays MMM, the space becomes ' ', d stays d, ", " becomes ', '
        // and y becomes yyyy, giving "MMM' 'd', 'yyyy".
        switch (c.toLatin1()) {
            case 'h':
            case 'K': format += repeated('h', std::min<qsizetype>(run, 2)); break;
            case 'H':
            case 'k': format += repeated('H', std::min<qsizetype>(run, 2)); break;
            // Minutes always show two digits, whatever the run length.
            case 'm': format += QStringLiteral("mm"); break;
            case 'a':
            case 'b':
            // Each day-period letter becomes AP, Qt's AM/PM marker.
            case 'B': format += QStringLiteral("AP"); break;
            // Only a run of exactly two gives a two-digit year; y, yyy and longer runs give four
            // digits.
            case 'y': format += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); break;
            case 'M':
            case 'L': format += repeated('M', std::min<qsizetype>(run, 4)); break;
            case 'd': format += repeated('d', std::min<qsizetype>(run, 2)); break;
            case 'E':
            // Four or more letters give the full weekday name; fewer give the abbreviation.
            case 'c': format += run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd"); break;
            default: break;
        }
    }
    flushLiteral();
    return format;
}

QString weekdayAndTime(Date date, const Calendar& calendar) {
    // In the ICU skeleton, EEE asks for the abbreviated weekday, j for the hour in the locale's
    // preferred cycle and m for the minutes.
    return format::date(date, "EEEjm", calendar);
}

QString percent(double fraction, const std::string& locale, int maximumFractionDigits) {
    return qtext(NumberFormat::percent(fraction, locale, maximumFractionDigits));
}

QString percent(double fraction, int maximumFractionDigits) {
    // The user's numbers locale is looked up at each call, not kept.
    return percent(fraction, UserLocale::numbers(), maximumFractionDigits);
}

QString grouped(std::int64_t value, const std::string& locale) {
    return qtext(NumberFormat::grouped(value, locale));
}

QString grouped(std::int64_t value) { return grouped(value, UserLocale::numbers()); }

QString duration(double seconds) { return qtext(DurationText::shortText(seconds)); }

}  // namespace kelto::kit::format
