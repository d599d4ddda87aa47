/*
 * Wraps one prepared ICU Gregorian calendar, the prototype, which holds the zone, locale, lenient
 * mode and DST wall-time policies, and clones it for every query, so no call changes state that
 * other calls share. A Calendar is made from a zone id, from a fixed offset, or from the host's
 * settings; current() caches the host calendar behind a mutex and rebuilds it when the TZ
 * variable, the dates locale or /etc/localtime changes. Queries turn Date seconds into ICU
 * milliseconds and back. dateInterval finds the bounds of a unit around an instant, and starts
 * walks from one unit's end to the next.
 */
#include "core/calendar.h"

#include <cstdint>
#include <limits>

#include <unicode/basictz.h>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "core/user_locale.h"

namespace kelto {
namespace {

double toUDate(Date d) { return secondsSince1970(d) * 1000.0; }
Date fromUDate(UDate u) { return dateFromSecondsSince1970(u / 1000.0); }

std::unique_ptr<icu::Calendar> makePrototype(icu::TimeZone* zone, const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    // Adopts the zone.
    auto cal = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale(locale.c_str()), status);
    if (U_FAILURE(status)) throw std::runtime_error("Could not create a calendar");
    // A wall time inside a spring-forward gap moves to the first valid time after the gap, and an
    // ambiguous autumn wall time takes its first occurrence.
    cal->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    cal->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    // Lenient mode lets date() and dateInterval() pass day 0, day 32 or month 13 and have them
    // roll into neighbouring months; date(2024, 13, 1) gives 2025-01-01.
    cal->setLenient(true);
    return cal;
}

// Chooses the ICU field that add() changes; hour maps to the 24-hour field.
UCalendarDateFields icuField(CalendarUnit unit) {
    switch (unit) {
        case CalendarUnit::second: return UCAL_SECOND;
        case CalendarUnit::minute: return UCAL_MINUTE;
        case CalendarUnit::hour: return UCAL_HOUR_OF_DAY;
        case CalendarUnit::day: return UCAL_DATE;
        case CalendarUnit::weekOfYear: return UCAL_WEEK_OF_YEAR;
        case CalendarUnit::month: return UCAL_MONTH;
        case CalendarUnit::year: return UCAL_YEAR;
    }
    return UCAL_DATE;
}

// Beyond ICU's range of instants (about ±5.8 million years) setTime clamps silently.
constexpr double kMaxSeconds = 1.8e14;

// A failed read gives 0, so callers get zeros instead of an error for a time ICU cannot place.
int get(icu::Calendar& cal, UCalendarDateFields field) {
    UErrorCode status = U_ZERO_ERROR;
    int v = cal.get(field, status);
    return U_SUCCESS(status) ? v : 0;
}

}  // namespace

// createTimeZone returns ICU's Unknown zone, not null, for an id it does not recognise, so
// comparing against it is how a bad id is caught; the zone is deleted here because nothing owns it
// yet.
Calendar::Calendar(const std::string& timeZoneId, const std::string& locale) : locale_(locale) {
    auto* zone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneId));
    icu::UnicodeString id;
    if (*zone == icu::TimeZone::getUnknown()) {
        delete zone;
        throw std::invalid_argument("Unknown time zone: " + timeZoneId);
    }
    prototype_ = makePrototype(zone, locale);
}

Calendar::Calendar(std::unique_ptr<icu::Calendar> prototype, std::string locale)
    : prototype_(std::move(prototype)), locale_(std::move(locale)) {}

namespace {

// What the host's calendar is made from. Detecting the zone reads /etc/localtime and builds a
// zone and a calendar (most of an idle sampling pass); looking at the inputs is a getenv and
// two stats.
struct HostInputs {
    std::optional<std::string> tz;
    std::string locale;
    // /etc/localtime itself (usually a link) and the file it leads to; zero when missing.
    std::array<std::int64_t, 4> link{};
    std::array<std::int64_t, 4> target{};
    // The defaulted equality compares every member, so a change in any input makes current()
    // rebuild.
    bool operator==(const HostInputs&) const = default;
};

// Gives inode, device and modification time in seconds and nanoseconds. A failed stat gives all
// zeros, so two lookups of a missing file compare equal.
std::array<std::int64_t, 4> identity(int result, const struct stat& st) {
    if (result != 0) return {};
    return {static_cast<std::int64_t>(st.st_ino), static_cast<std::int64_t>(st.st_dev),
            static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

HostInputs hostInputs() {
    HostInputs inputs;
    // An unset TZ stays empty, which differs from TZ set to an empty string.
    if (const char* tz = std::getenv("TZ")) inputs.tz = tz;
    inputs.locale = UserLocale::datesSetting();
    struct stat st {};
    // lstat sees the link itself and stat follows it, so both re-pointing the link and rewriting
    // its target are noticed.
    inputs.link = identity(lstat("/etc/localtime", &st), st);
    inputs.target = identity(stat("/etc/localtime", &st), st);
    return inputs;
}

}  // namespace

Calendar Calendar::current() {
    struct Current {
        std::mutex mutex;
        std::optional<HostInputs> inputs;
        std::optional<Calendar> calendar;
    };
    // Never destroyed: a calendar read on a thread of its own may still ask while the program
    // ends.
    static Current& current = *new Current;
    // Inputs are gathered before the lock is taken, so concurrent callers do not wait on the
    // getenv and stat calls.
    HostInputs now = hostInputs();
    std::lock_guard lock(current.mutex);
    if (!current.calendar || current.inputs != now) {
        // The converted ICU id is used both for the prototype and for locale_.
        const std::string locale = UserLocale::icuID(now.locale);
        current.calendar =
            Calendar(makePrototype(icu::TimeZone::detectHostTimeZone(), locale), locale);
        current.inputs = std::move(now);
    }
    // The copy clones the prototype while the lock is held, so a later rebuild does not affect a
    // calendar that was already returned.
    return *current.calendar;
}

// SimpleTimeZone takes milliseconds, so 3600 s becomes 3600000. The id is "GMT" for every offset,
// so timeZoneId() reports "GMT".
Calendar Calendar::fixedOffset(std::int64_t secondsFromGMT, const std::string& locale) {
    auto* zone = new icu::SimpleTimeZone(static_cast<int32_t>(secondsFromGMT * 1000),
                                         icu::UnicodeString("GMT"));
    return Calendar(makePrototype(zone, locale), locale);
}

// Copies clone the prototype, so two Calendars never share one ICU calendar.
Calendar::Calendar(const Calendar& other)
    : prototype_(other.prototype_->clone()), locale_(other.locale_) {}

Calendar& Calendar::operator=(const Calendar& other) {
    if (this != &other) {
        prototype_.reset(other.prototype_->clone());
        locale_ = other.locale_;
    }
    return *this;
}

// A moved-from Calendar holds no prototype and should only be assigned to or destroyed.
Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

// The caller owns the clone and may change its fields or time freely.
std::unique_ptr<icu::Calendar> Calendar::makeIcuCalendar() const {
    return std::unique_ptr<icu::Calendar>(prototype_->clone());
}

const icu::TimeZone& Calendar::timeZone() const { return prototype_->getTimeZone(); }

std::string Calendar::timeZoneId() const {
    icu::UnicodeString id;
    prototype_->getTimeZone().getID(id);
    std::string out;
    id.toUTF8String(out);
    return out;
}

int Calendar::firstWeekday() const { return prototype_->getFirstDayOfWeek(); }

int Calendar::minimumDaysInFirstWeek() const { return prototype_->getMinimalDaysInFirstWeek(); }

// UCAL_EXTENDED_YEAR counts years without eras, so 1 BC is 0 and 2 BC is -1. The month gets +1
// because ICU counts months from 0. If the time cannot be set, get() makes the fields 0.
DateComponents Calendar::components(Date date) const {
    auto cal = makeIcuCalendar();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(toUDate(date), status);
    DateComponents c;
    c.year = get(*cal, UCAL_EXTENDED_YEAR);
    c.month = get(*cal, UCAL_MONTH) + 1;
    c.day = get(*cal, UCAL_DATE);
    c.hour = get(*cal, UCAL_HOUR_OF_DAY);
    c.minute = get(*cal, UCAL_MINUTE);
    c.second = get(*cal, UCAL_SECOND);
    c.weekday = get(*cal, UCAL_DAY_OF_WEEK);
    return c;
}

std::int64_t Calendar::secondsFromGMT(Date date) const {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The false argument says the instant is UTC, not local. raw is the standard offset and dst
    // the daylight addition, both in milliseconds; 3600000 + 3600000 gives 7200 s. A failure
    // reports 0.
    prototype_->getTimeZone().getOffset(toUDate(date), false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (static_cast<std::int64_t>(raw) + dst) / 1000;
}

std::optional<Date> Calendar::nextOffsetChange(Date date) const {
    // Only BasicTimeZone subclasses can list transitions; any other zone gives none.
    const auto* zone = dynamic_cast<const icu::BasicTimeZone*>(&prototype_->getTimeZone());
    icu::TimeZoneTransition transition;
    // With inclusive false, a transition exactly at `date` is not counted; only strictly later
    // ones are.
    if (!zone || !zone->getNextTransition(toUDate(date), false, transition)) return std::nullopt;
    return fromUDate(transition.getTime());
}

std::optional<Date> Calendar::previousOffsetChange(Date date) const {
    const auto* zone = dynamic_cast<const icu::BasicTimeZone*>(&prototype_->getTimeZone());
    icu::TimeZoneTransition transition;
    // With inclusive true, a transition exactly at `date` counts as the previous one.
    if (!zone || !zone->getPreviousTransition(toUDate(date), true, transition)) {
        return std::nullopt;
    }
    return fromUDate(transition.getTime());
}

Date Calendar::startOfDay(Date date) const {
    auto cal = makeIcuCalendar();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(toUDate(date), status);
    // Setting the fields and then calling getTime recomputes under the skipped-wall-time option,
    // so a skipped midnight becomes the first valid time after it. On failure the input date comes
    // back unchanged.
    cal->set(UCAL_HOUR_OF_DAY, 0);
    cal->set(UCAL_MINUTE, 0);
    cal->set(UCAL_SECOND, 0);
    cal->set(UCAL_MILLISECOND, 0);
    UDate u = cal->getTime(status);
    return U_SUCCESS(status) ? fromUDate(u) : date;
}

Date Calendar::date(int year, int month, int day, int hour, int minute, int second) const {
    auto cal = makeIcuCalendar();
    // clear() resets every field first, so nothing from the clone's current time leaks into the
    // result. A failure gives the 1970 epoch.
    cal->clear();
    cal->set(UCAL_EXTENDED_YEAR, year);
    // Months count from 0 in ICU; the extreme month must not overflow on the way.
    cal->set(UCAL_MONTH, static_cast<int32_t>(std::max<std::int64_t>(
                             std::int64_t{month} - 1, std::numeric_limits<int32_t>::min())));
    cal->set(UCAL_DATE, day);
    cal->set(UCAL_HOUR_OF_DAY, hour);
    cal->set(UCAL_MINUTE, minute);
    cal->set(UCAL_SECOND, second);
    UErrorCode status = U_ZERO_ERROR;
    UDate u = cal->getTime(status);
    return fromUDate(U_SUCCESS(status) ? u : 0.0);
}

// On failure the input date is returned unchanged.
Date Calendar::adding(CalendarUnit unit, int amount, Date date) const {
    auto cal = makeIcuCalendar();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(toUDate(date), status);
    cal->add(icuField(unit), amount, status);
    UDate u = cal->getTime(status);
    return U_SUCCESS(status) ? fromUDate(u) : date;
}

std::optional<DateInterval> Calendar::dateInterval(CalendarUnit unit, Date date) const {
    const double seconds = secondsSince1970(date);
    // Rejects NaN, infinities and anything beyond kMaxSeconds, which ICU would clamp and then
    // report bounds for the wrong instant.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxSeconds) return std::nullopt;
    // floor keeps negative instants in the earlier millisecond: -0.0004 s is -0.4 ms, which
    // becomes -1 ms. Any fraction below a millisecond is dropped from the start.
    const double millis = std::floor(toUDate(date));
    auto cal = makeIcuCalendar();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(millis, status);
    if (U_FAILURE(status)) return std::nullopt;

    // Below a day, step back by the elapsed fields rather than setting them to zero, which on a
    // repeated wall time would land in the other pass.
    auto backBy = [&](double elapsedMillis, double length) {
        Date start = fromUDate(millis - elapsedMillis);
        return DateInterval{start, start + length};
    };
    const double ms = get(*cal, UCAL_MILLISECOND);
    const double sec = get(*cal, UCAL_SECOND);
    const double min = get(*cal, UCAL_MINUTE);
    switch (unit) {
        case CalendarUnit::second: return backBy(ms, 1);
        case CalendarUnit::minute: return backBy(sec * 1000 + ms, 60);
        // At 10:17:42.250 the hour case steps back (17*60+42)*1000+250 = 1062250 ms to 10:00:00
        // and ends 3600 s later.
        case CalendarUnit::hour: return backBy((min * 60 + sec) * 1000 + ms, 3600);
        default: break;
    }
    // Day and longer units are rebuilt from year, month and day through date(), relying on lenient
    // rollover: d+1 past a month's end becomes the next 1st, and m+1 = 13 becomes January of y+1.
    const int y = get(*cal, UCAL_EXTENDED_YEAR);
    const int m = get(*cal, UCAL_MONTH) + 1;
    const int d = get(*cal, UCAL_DATE);
    switch (unit) {
        case CalendarUnit::day: return DateInterval{this->date(y, m, d), this->date(y, m, d + 1)};
        case CalendarUnit::weekOfYear: {
            // With Monday (2) as first weekday and a Sunday (1) date, (1-2+7)%7 = 6, so the week
            // starts 6 days back.
            const int back = (get(*cal, UCAL_DAY_OF_WEEK) - firstWeekday() + 7) % 7;
            return DateInterval{this->date(y, m, d - back), this->date(y, m, d - back + 7)};
        }
        case CalendarUnit::month: return DateInterval{this->date(y, m, 1), this->date(y, m + 1, 1)};
        // Reached for the year unit.
        default: return DateInterval{this->date(y, 1, 1), this->date(y + 1, 1, 1)};
    }
}

std::vector<Date> Calendar::starts(CalendarUnit unit, DateInterval interval) const {
    std::vector<Date> result;
    // An unbounded end yields nothing instead of a walk out to ICU's limit.
    if (!std::isfinite(secondsSince1970(interval.end))) return result;
    auto first = dateInterval(unit, interval.start);
    // Each next start is the start of the following unit, not the cursor plus one unit: after a
    // skipped midnight the day begins at 01:00, and the next one at midnight again.
    for (Date cursor = first ? first->start : interval.start; cursor < interval.end;) {
        result.push_back(cursor);
        auto unitOfCursor = dateInterval(unit, cursor);
        // Stops when a unit cannot be placed or would not move forward, so the loop cannot run
        // forever.
        if (!unitOfCursor || !(unitOfCursor->end > cursor)) break;
        cursor = unitOfCursor->end;
    }
    return result;
}

std::optional<Date> startOfNextDay(Date date, const Calendar& calendar) {
    auto today = calendar.dateInterval(CalendarUnit::day, date);
    if (!today) return std::nullopt;
    // The end of today's interval is built from day+1 through date(), so it is the next local
    // midnight even across a DST change.
    return today->end;
}

bool isSameDay(Date a, Date b, const Calendar& calendar) {
    auto x = calendar.components(a);
    auto y = calendar.components(b);
    // Compares only the local year, month and day, so two instants one second apart on either side
    // of local midnight are different days.
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

}  // namespace kelto
