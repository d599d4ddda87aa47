#include "reporting/clock_hours.h"

#include <cmath>

namespace kelto {

ClockHours::Hour ClockHours::containing(Date date) {
    if (last_ && last_->start <= date && date < last_->end) return *last_;
    const int hour = calendar_.components(date).hour;
    auto interval = calendar_.dateInterval(CalendarUnit::hour, date);
    if (!interval || !(interval->end > date)) return Hour{date, date + 3600.0, hour};
    last_ = Hour{interval->start, interval->end, hour};
    return *last_;
}

bool isSliceable(Date start, Date end) {
    return std::isfinite(secondsSince1970(start)) && std::isfinite(secondsSince1970(end));
}

}  // namespace kelto
