#include "core/day_key.h"

#include <fmt/format.h>

#include <cmath>

namespace kelto::DayKey {
namespace {

constexpr std::int64_t kMaxOffset = 18 * 3600;

// SQLite's day arithmetic: instants as milliseconds since the start of the Julian period.
constexpr std::int64_t kMillisecondsPerDay = 86400000;
constexpr double kUnixEpochJulianMilliseconds = 210866760000000.0;
constexpr std::int64_t kUnixEpochJulianDay = 2440588;  // the Julian day number of 1970-01-01
constexpr double kJulianMillisecondsLimit = 464269060800000.0;  // 10000-01-01

// Proleptic Gregorian date of a day number since 1970-01-01 (H. Hinnant's civil_from_days).
void civilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y += m <= 2 ? 1 : 0;
}

}  // namespace

std::string format(int year, int month, int day) {
    return fmt::format("{:04d}-{:02d}-{:02d}", year, month, day);
}

std::string string(Date date, const Calendar& calendar) {
    DateComponents c = calendar.components(date);
    return format(c.year, c.month, c.day);
}

std::string string(Date date, std::int64_t secondsFromGMT) {
    if (secondsFromGMT > kMaxOffset || secondsFromGMT < -kMaxOffset) secondsFromGMT = 0;
    // The arithmetic of SQLite's strftime('%Y-%m-%d', t + offset, 'unixepoch'), so that a day
    // key computed here always names the day a rollup rebuild puts the segment on: the instant
    // becomes whole milliseconds of the Julian day, rounded half up, and only then a day. A
    // start 0.0004 s before midnight lies on the next day.
    const double local = secondsSince1970(date) + static_cast<double>(secondsFromGMT);
    const double julianMilliseconds = local * 1000.0 + kUnixEpochJulianMilliseconds;
    std::int64_t days = 0;
    if (julianMilliseconds >= 0.0 && julianMilliseconds < kJulianMillisecondsLimit) {
        const auto rounded = static_cast<std::int64_t>(julianMilliseconds + 0.5);
        days = (rounded + kMillisecondsPerDay / 2) / kMillisecondsPerDay - kUnixEpochJulianDay;
    } else if (std::isfinite(local) && std::fabs(local) <= 1e15) {
        // Beyond SQLite's range (before 4713 BC or after 9999), where strftime gives NULL.
        days = static_cast<std::int64_t>(std::floor(local / 86400.0));
    } else {
        return format(0, 0, 0);
    }
    std::int64_t y = 0;
    int m = 0, d = 0;
    civilFromDays(days, y, m, d);
    return format(static_cast<int>(y), m, d);
}

}  // namespace kelto::DayKey
