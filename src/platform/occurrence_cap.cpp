/*
 * Counts admitted occurrences per local day and per read, and keeps the last day's bounds for
 * repeated asks about it; refusals keep only the first reason given.
 */
#include "platform/occurrence_cap.h"

#include <algorithm>

namespace kelto::platform {

OccurrenceCap::OccurrenceCap(Calendar local, Date readStart, OccurrenceLimits limits)
    : local_(std::move(local)), readStart_(readStart), limits_(limits) {}

const OccurrenceCap::Day& OccurrenceCap::dayOf(Date start) {
    const Date counted = std::max(start, readStart_);
    // The kept day is reused only while the clamped start lies in its half-open range from start
    // up to end.
    if (!lastDay_ || counted < lastDay_->start || counted >= lastDay_->end) {
        const Date dayStart = local_.startOfDay(counted);
        lastDay_ = Day{dayStart, local_.adding(CalendarUnit::day, 1, dayStart)};
    }
    return *lastDay_;
}

std::size_t OccurrenceCap::roomOn(Date start) {
    const auto taken = takenOn_.find(secondsSince1970(dayOf(start).start));
    const std::size_t onDay = taken == takenOn_.end() ? 0 : taken->second;
    // The inner min keeps the subtraction from wrapping when a day already holds more than perDay.
    // For example, perDay 300, 120 taken and 50 left in the read gives 50.
    return std::min(limits_.perDay - std::min(onDay, limits_.perDay), roomLeft());
}

Date OccurrenceCap::endOfDay(Date start) {
    return dayOf(start).end;
}

bool OccurrenceCap::admit(Date start) {
    if (roomOn(start) == 0) {
        refuse();
        return false;
    }
    ++taken_;
    ++takenOn_[secondsSince1970(dayOf(start).start)];
    return true;
}

void OccurrenceCap::refuse() {
    if (leftOut_) return;
    leftOut_ = isFull()
                   ? "more than " + std::to_string(limits_.perRead) + " occurrences in one read"
                   : "more than " + std::to_string(limits_.perDay) + " occurrences a day";
}

}  // namespace kelto::platform
