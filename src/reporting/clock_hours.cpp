#include "reporting/clock_hours.h"

#include <cmath>
#include <cstdint>

namespace kelto {
namespace {

constexpr std::int64_t kHourMillis = 3600000;

// ICU's range of instants.
constexpr double kMaxSeconds = 1.8e14;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

ClockHours::Hour ClockHours::containing(Date date) {
    if (last_ && last_->start <= date && date < last_->end) return *last_;
    const double seconds = secondsSince1970(date);
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxSeconds) {
        return Hour{date, date + 3600.0, 0};
    }
    // The clock hour from the zone's offset at that instant, in whole milliseconds as the
    // calendar counts: the hours of Calendar::dateInterval without building a calendar for
    // each of them.
    const Offset& offset = offsetAt(date);
    const auto millis = static_cast<std::int64_t>(std::floor(seconds * 1000.0));
    const std::int64_t local = millis + offset.seconds * 1000;
    const std::int64_t hourNumber = floorDiv(local, kHourMillis);
    const std::int64_t start = millis - (local - hourNumber * kHourMillis);
    const int hour = static_cast<int>(hourNumber - floorDiv(hourNumber, 24) * 24);
    const Date startDate = dateFromSecondsSince1970(static_cast<double>(start) / 1000.0);
    last_ = Hour{startDate, startDate + 3600.0, hour};
    // Where the offset changes inside an hour (02:45 becoming 03:45), the clock hour begins or
    // ends at the change.
    if (offset.from && *offset.from > last_->start) last_->start = *offset.from;
    if (offset.until && *offset.until < last_->end) last_->end = *offset.until;
    return *last_;
}

const ClockHours::Offset& ClockHours::offsetAt(Date date) {
    // Asked of the zone only when the date leaves the last stretch: a few times a year.
    if (!offset_ || !offset_->contains(date)) {
        offset_ = Offset{calendar_.previousOffsetChange(date), calendar_.nextOffsetChange(date),
                         calendar_.secondsFromGMT(date)};
    }
    return *offset_;
}

bool isSliceable(Date start, Date end) {
    return std::isfinite(secondsSince1970(start)) && std::isfinite(secondsSince1970(end));
}

}  // namespace kelto
