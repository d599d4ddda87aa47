/*
 * Evaluates weekly windows against real dates, with an ICU calendar deciding where local days
 * begin. occurrences turns each window into concrete start and end dates on every day from the day
 * before a date up to daysAhead days after it. contains looks at those of yesterday and today;
 * nextBoundary gathers starts and ends over the following days and keeps the first at which
 * containment really flips, since windows that meet or overlap produce points where nothing
 * changes. Days wraps one calendar whose fields each call overwrites, and each query builds its
 * own.
 */
#include "core/weekly_schedule.h"

#include <unicode/calendar.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelto {
namespace {

constexpr std::int64_t kMinutesPerDay = 1440;
// Far beyond any real schedule, and small enough for ICU's 32-bit day fields.
constexpr std::int64_t kMaxDayOffset = 1'000'000;

constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

// Stored minutes are arbitrary 64-bit integers: arithmetic on them saturates instead of
// overflowing.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // Overflow needs both operands of one sign, so a positive b means the sum went past the top:
    // kMax - 1 + 5 gives kMax.
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
    return r;
}

std::int64_t saturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // a - b can pass the top only when b is negative: 0 - kMin gives kMax.
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMax : kMin;
    return r;
}

struct Occurrence {
    Date start;
    Date end;
};

// Day arithmetic on one ICU calendar, reused across a whole query.
class Days {
public:
    explicit Days(const Calendar& calendar) : cal_(calendar.makeIcuCalendar()) {}

    // Midnight (or the first valid time after a skipped midnight) of the date's day, plus n days
    // counted on the calendar's date fields.
    std::optional<Date> startOfDay(Date date, std::int64_t n = 0) {
        // The bound keeps the cast of n below lossless and the day sum within 32 bits; the day
        // number may pass the month's length, January 31 plus 1 being asked as January 32, and the
        // calendar resolves it.
        if (!setTime(date) || n < -kMaxDayOffset || n > kMaxDayOffset) return std::nullopt;
        return wallTime(field(UCAL_EXTENDED_YEAR), field(UCAL_MONTH),
                        field(UCAL_DATE) + static_cast<int32_t>(n), 0, 0);
    }

    std::optional<int> weekday(Date date) {
        if (!setTime(date)) return std::nullopt;
        return field(UCAL_DAY_OF_WEEK);
    }

    // Minute m of a day: whole days move the day, the rest is a clock time on it.
    std::optional<Date> minute(std::int64_t m, Date day) {
        // Division truncates toward zero: m = 3000 gives n = 2, r = 120, 02:00 two days on; m =
        // -1440 gives n = -1, r = 0, the previous midnight; m = -30 gives n = 0, r = -30 and no
        // value.
        const std::int64_t n = m / kMinutesPerDay;
        const std::int64_t r = m - n * kMinutesPerDay;
        if (r < 0) return std::nullopt;  // no clock time has negative hours or minutes
        auto base = startOfDay(day, n);
        // Reads back the resolved year, month and date of the base day, so the clock time is set
        // on a normal date and not on an out-of-range day number.
        if (!base || !setTime(*base)) return std::nullopt;
        return wallTime(field(UCAL_EXTENDED_YEAR), field(UCAL_MONTH), field(UCAL_DATE),
                        static_cast<int32_t>(r / 60), static_cast<int32_t>(r % 60));
    }

private:
    bool setTime(Date date) {
        const double ms = secondsSince1970(date) * 1000.0;
        // NaN and infinite dates cannot be given to the calendar.
        if (!std::isfinite(ms)) return false;
        UErrorCode status = U_ZERO_ERROR;
        cal_->setTime(ms, status);
        return U_SUCCESS(status);
    }

    int32_t field(UCalendarDateFields f) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t v = cal_->get(f, status);
        return U_SUCCESS(status) ? v : 0;
    }

    std::optional<Date> wallTime(int32_t year, int32_t month, int32_t day, int32_t hour,
                                 int32_t minute) {
        // Clearing drops every field from an earlier setTime, so only the five fields below decide
        // the result, and seconds and milliseconds are zero.
        cal_->clear();
        cal_->set(UCAL_EXTENDED_YEAR, year);
        cal_->set(UCAL_MONTH, month);
        cal_->set(UCAL_DATE, day);
        cal_->set(UCAL_HOUR_OF_DAY, hour);
        cal_->set(UCAL_MINUTE, minute);
        UErrorCode status = U_ZERO_ERROR;
        UDate ms = cal_->getTime(status);
        if (U_FAILURE(status)) return std::nullopt;
        return dateFromSecondsSince1970(ms / 1000.0);
    }

    std::unique_ptr<icu::Calendar> cal_;
};

std::vector<Occurrence> occurrences(const std::vector<WeeklySchedule::Window>& windows, Date around,
                                    int daysAhead, Days& days) {
    std::vector<Occurrence> out;
    auto dayZero = days.startOfDay(around);
    if (!dayZero) return out;
    // Starting at -1 lets a window that began yesterday and runs past midnight cover times today.
    for (int k = -1; k <= daysAhead; ++k) {
        auto day = days.startOfDay(*dayZero, k);
        if (!day) continue;
        auto weekday = days.weekday(*day);
        if (!weekday) continue;
        for (const auto& w : windows) {
            if (w.weekday != *weekday) continue;
            std::int64_t endMinute;
            // A window whose end minute overflows is skipped for that day.
            if (__builtin_add_overflow(w.startMinute, w.length(), &endMinute)) continue;
            auto start = days.minute(w.startMinute, *day);
            auto end = days.minute(endMinute, *day);
            // Occurrences whose resolved end is not after their start, as a clock change can make
            // them, are dropped.
            if (start && end && *end > *start) out.push_back({*start, *end});
        }
    }
    return out;
}

bool containsWith(const std::vector<WeeklySchedule::Window>& windows, Date date, Days& days) {
    // Only occurrences starting yesterday or today are checked.
    for (const auto& o : occurrences(windows, date, 0, days)) {
        if (o.start <= date && date < o.end) return true;
    }
    return false;
}

}  // namespace

std::int64_t WeeklySchedule::Window::length() const {
    const std::int64_t minutes = saturatingSub(endMinute, startMinute);
    // Start 1320 (22:00), end 120: 120 - 1320 = -1200, plus 1440 gives 240 minutes; equal start
    // and end give 0 + 1440, a whole day.
    return crossesMidnight() ? saturatingAdd(minutes, kMinutesPerDay) : minutes;
}

WeeklySchedule::WeeklySchedule(const std::vector<Window>& windows) {
    for (const Window& w : windows) {
        if (w.weekday >= 1 && w.weekday <= 7 && w.length() > 0) windows_.push_back(w);
    }
}

WeeklySchedule::WeeklySchedule(const std::vector<ScheduleWindow>& records) {
    std::vector<Window> windows;
    for (const ScheduleWindow& r : records) {
        // Deleted rows are dropped here; the rest pass the filter of the other constructor.
        if (!r.deleted) windows.push_back({r.weekday, r.startMinute, r.endMinute});
    }
    *this = WeeklySchedule(windows);
}

bool WeeklySchedule::contains(Date date, const Calendar& calendar) const {
    if (windows_.empty()) return false;
    Days days(calendar);
    return containsWith(windows_, date, days);
}

std::optional<Date> WeeklySchedule::nextBoundary(Date after, const Calendar& calendar) const {
    if (windows_.empty()) return std::nullopt;
    Days days(calendar);
    std::vector<Date> candidates;
    // Days -1 to 8 around the date.
    for (const auto& o : occurrences(windows_, after, 8, days)) {
        for (Date c : {o.start, o.end}) {
            if (c > after) candidates.push_back(c);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    // One window's end can equal another's start, giving the same candidate twice.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    // The earliest candidate at which the state really changes.
    for (Date c : candidates) {
        // Where one window ends exactly as the next begins, both sides are inside, so that
        // candidate is skipped.
        if (containsWith(windows_, c - 1.0, days) != containsWith(windows_, c, days)) return c;
    }
    return std::nullopt;
}

std::optional<Date> WeeklySchedule::nextStart(Date after, const Calendar& calendar) const {
    // Outside, the next change of state can only be an entry.
    if (contains(after, calendar)) return std::nullopt;
    return nextBoundary(after, calendar);
}

}  // namespace kelto
