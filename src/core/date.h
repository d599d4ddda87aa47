#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kelto {

// An instant: seconds since 1970-01-01 00:00:00 UTC as a double.
using Seconds = std::chrono::duration<double>;
using Date = std::chrono::sys_time<Seconds>;

// Seconds between 1970-01-01 and 2001-01-01, the epoch of dates inside setting values.
inline constexpr double kReferenceDateOffset = 978307200.0;

constexpr double secondsSince1970(Date d) { return d.time_since_epoch().count(); }
constexpr Date dateFromSecondsSince1970(double s) { return Date(Seconds(s)); }
constexpr double secondsSinceReferenceDate(Date d) {
    return secondsSince1970(d) - kReferenceDateOffset;
}
constexpr Date dateFromSecondsSinceReferenceDate(double s) {
    return dateFromSecondsSince1970(s + kReferenceDateOffset);
}

constexpr Date operator+(Date d, double s) { return Date(d.time_since_epoch() + Seconds(s)); }
constexpr Date operator-(Date d, double s) { return Date(d.time_since_epoch() - Seconds(s)); }
// Difference of two dates in seconds.
constexpr double secondsBetween(Date from, Date to) { return (to - from).count(); }

Date currentDate();

// The far-future instant (4001-01-01 00:00:00 UTC) that stands for "until further notice", such
// as a pause until the user resumes.
inline constexpr Date kDistantFuture = dateFromSecondsSinceReferenceDate(63113904000.0);

// A span of time from `start` up to, not including, `end`.
struct DateInterval {
    Date start;
    Date end;
    double duration() const { return secondsBetween(start, end); }
    bool operator==(const DateInterval&) const = default;
};

// The integer part of a double when it fits in a signed 64-bit integer (truncated toward zero);
// no value for NaN, infinities and out-of-range values, whose cast is undefined behaviour.
std::optional<std::int64_t> truncatedInt64(double v);

}  // namespace kelto
