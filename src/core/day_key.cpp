#include "core/day_key.h"

#include <fmt/format.h>

#include <cmath>

namespace kelto::DayKey {
namespace {

constexpr std::int64_t kMaxOffset = 18 * 3600;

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
    // Same arithmetic as SQLite's strftime('%Y-%m-%d', t + offset, 'unixepoch').
    double local = secondsSince1970(date) + static_cast<double>(secondsFromGMT);
    if (!std::isfinite(local) || std::fabs(local) > 1e15) return format(0, 0, 0);
    auto days = static_cast<std::int64_t>(std::floor(local / 86400.0));
    std::int64_t y = 0;
    int m = 0, d = 0;
    civilFromDays(days, y, m, d);
    return format(static_cast<int>(y), m, d);
}

}  // namespace kelto::DayKey
